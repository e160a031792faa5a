#pragma once

// Assertions the GoogleTest suites share. Only the standard library and GoogleTest, so that the
// suites build for every system the core runs on.

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "common/base/failure.h"
#include "tests/support/recording_reporter.h"

namespace tally::testing {

// The whole message of an exception: a Failure's may hold NUL bytes, at which what() stops.
inline std::string MessageOf(const Failure& failure) { return failure.Message(); }
inline std::string MessageOf(const std::exception& exception) { return exception.what(); }

// Whether running statement throws Exception with exactly the expected message. statementText is
// the statement as written, for the report.
template <typename Exception, typename Statement>
::testing::AssertionResult ThrowsWithMessage(Statement&& statement, const char* statementText,
                                             const std::string& expected) {
    try {
        statement();
    } catch (const Exception& exception) {
        const std::string actual = MessageOf(exception);
        if (actual == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << statementText << " throws the message " << ::testing::PrintToString(actual)
               << "\n  expected " << ::testing::PrintToString(expected);
    } catch (const std::exception& other) {
        return ::testing::AssertionFailure() << statementText << " throws another exception: "
                                             << ::testing::PrintToString(std::string(other.what()));
    } catch (...) {
        return ::testing::AssertionFailure() << statementText << " throws something unknown";
    }
    return ::testing::AssertionFailure() << statementText << " throws nothing";
}

// The message of the Failure that body throws, or "(none)": for a test that must carry the
// outcome out of a child process.
template <typename Body>
std::string FailureOf(Body&& body) {
    try {
        body();
    } catch (const Failure& failure) {
        return failure.Message();
    }
    return "(none)";
}

}  // namespace tally::testing

// Expects statement to throw exception with exactly message, as fmt's test helper of that name.
#define EXPECT_THROW_MSG(statement, exception, message) \
    EXPECT_TRUE(                                        \
        ::tally::testing::ThrowsWithMessage<exception>([&] { statement; }, #statement, message))
#define ASSERT_THROW_MSG(statement, exception, message) \
    ASSERT_TRUE(                                        \
        ::tally::testing::ThrowsWithMessage<exception>([&] { statement; }, #statement, message))
