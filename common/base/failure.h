#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tally {

// The one failure type of both programs. An operation that cannot go on throws it with the
// operator's message (8-bit text); the handler that started the operation catches it once and
// hands the message to the program's error reporter.
//
// The message is what the operator's box shows, and what scripts reading the first line of
// standard error look for. The reason says why, where one is known: the system's own words for what
// it refused ("No such file or directory", a full disk), or where in the save file a bad value
// stands. Only the console and the headless run show it, on a line of its own after the message.
class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& message, std::string reason = {})
        : std::runtime_error(message), message_(message), reason_(std::move(reason)) {}
    // The whole message: a value text from a save file may hold a NUL byte, at which what() would
    // cut the message short.
    const std::string& Message() const { return message_; }
    const std::string& Reason() const { return reason_; }
    // For whoever knows better where the failure stands than the operation that raised it.
    void SetReason(std::string reason) { reason_ = std::move(reason); }

  private:
    std::string message_;
    std::string reason_;
};

// The text the error box shows: the message with a closing full stop, unless it is empty or its
// last byte already sorts at or before "." (a full stop, a blank, a control character).
std::string ErrorText(const std::string& message);

// The warnings a run gave, as the one box after it shows them: one a line, the first
// kShownWarnings of them and how many more there were, since a box taller than the screen would
// hide its button. Empty when there are none.
inline constexpr std::size_t kShownWarnings = 20;
std::string WarningsText(const std::vector<std::string>& warnings);

// Where a program's error messages go: an error box on a desktop, standard error without a
// display. The text handed over already carries its closing full stop.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void ShowError(const std::string& text) = 0;
    // A failure that ended a handler, with its reason (empty when none is known). A box shows the
    // text alone, as the operator has always seen it; standard error adds the reason.
    virtual void ShowFailure(const std::string& text, const std::string& /*reason*/) {
        ShowError(text);
    }
    // Something the operator should learn that stops nothing, such as a character that got no
    // page: one line, never a box that waits for the operator in the middle of a run. The text
    // carries its closing full stop like an error's.
    virtual void ShowWarning(const std::string& text) = 0;
};

// The message of a handler that ran out of memory: a file larger than the memory the process may
// have is an error like any other, not the end of the program.
inline constexpr const char* kOutOfMemory = "Out of memory";

// A window's reporter also shows notices: a plain message box with one OK button and the
// program's name as caption. Texts are 8-bit (code page 1251).
class MessageReporter : public ErrorReporter {
  public:
    virtual void ShowNotice(const std::string& text) = 0;
};

// The boundary of an event handler: runs body, and when a failure ends it, hands the failure's
// text to the reporter. Returns whether the body completed.
template <typename Body>
bool RunHandler(ErrorReporter& reporter, Body&& body) {
    try {
        body();
        return true;
    } catch (const Failure& failure) {
        reporter.ShowFailure(ErrorText(failure.Message()), failure.Reason());
        return false;
    } catch (const std::bad_alloc&) {
        // What was being built is gone with the stack; what is on disk was written whole.
        reporter.ShowError(ErrorText(kOutOfMemory));
        return false;
    }
}

}  // namespace tally
