#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tally {

// A text of our own in both languages: the English one for standard error, the logs and the
// scripts that read them, which keep it byte for byte; the Russian one for the windows' boxes.
// Both are 8-bit (code page 1251); names a player chose stand in both as they are. An empty
// Russian text leaves the English one to the boxes too.
struct Message {
    std::string english;
    std::string russian;

    const std::string& Shown() const { return russian.empty() ? english : russian; }
};

// Russian text written in the sources (UTF-8) as the code page 1251 bytes the programs hold.
std::string Russian(std::string_view utf8);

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
    explicit Failure(const Message& message, std::string reason = {})
        : std::runtime_error(message.english),
          message_(message.english),
          russian_(message.russian),
          reason_(std::move(reason)) {}
    // The whole message: a value text from a save file may hold a NUL byte, at which what() would
    // cut the message short.
    const std::string& Message() const { return message_; }
    const std::string& Reason() const { return reason_; }
    // The message as the windows' boxes show it.
    tally::Message Shown() const { return {message_, russian_}; }
    // For whoever knows better where the failure stands than the operation that raised it.
    void SetReason(std::string reason) { reason_ = std::move(reason); }

  private:
    std::string message_;
    std::string russian_;
    std::string reason_;
};

// The text the error box shows: the message with a closing full stop, unless it is empty or its
// last byte already sorts at or before "." (a full stop, a blank, a control character).
std::string ErrorText(const std::string& message);
Message ErrorText(const Message& message);

// The warnings a run gave, as the one box after it shows them: one a line, the first
// kShownWarnings of them and how many more there were, since a box taller than the screen would
// hide its button. Empty when there are none.
inline constexpr std::size_t kShownWarnings = 20;
// The Russian text says the last line in Russian.
std::string WarningsText(const std::vector<std::string>& warnings, bool russian = false);

// Where a program's error messages go: an error box on a desktop, standard error without a
// display. The text handed over already carries its closing full stop.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void ShowError(const std::string& text) = 0;
    // A failure that ended a handler, with its reason (empty when none is known). A box shows the
    // text alone, in Russian where it has its own; standard error adds the reason, in English.
    virtual void ShowFailure(const Message& text, const std::string& /*reason*/) {
        ShowError(text.english);
    }
    // Something the operator should learn that stops nothing, such as a character that got no
    // page: one line, never a box that waits for the operator in the middle of a run. The text
    // carries its closing full stop like an error's.
    virtual void ShowWarning(const std::string& text) = 0;
    // A warning of our own in both languages; a box holds the Russian text.
    virtual void Warn(const Message& text) { ShowWarning(text.english); }
};

// The message of a handler that ran out of memory: a file larger than the memory the process may
// have is an error like any other, not the end of the program.
Message OutOfMemory();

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
        reporter.ShowFailure(ErrorText(failure.Shown()), failure.Reason());
        return false;
    } catch (const std::bad_alloc&) {
        // What was being built is gone with the stack; what is on disk was written whole.
        reporter.ShowFailure(ErrorText(OutOfMemory()), {});
        return false;
    }
}

}  // namespace tally
