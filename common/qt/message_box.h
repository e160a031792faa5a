#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "common/base/failure.h"

namespace tally {

// A window's messages as message boxes with one OK button and the program's name as caption:
// errors with the error icon, notices without one, both modal; warnings with the warning icon. The
// 8-bit texts are shown as plain text, since a file name may hold "<".
class MessageBoxReporter : public MessageReporter {
  public:
    MessageBoxReporter(QString caption, QWidget* owner)
        : caption_(std::move(caption)), owner_(owner) {}

    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    // A warning goes at once to standard error, where a scheduled window's output is kept, and is
    // held for ShowWarnings: a box that waited in the middle of a run would stop it.
    void ShowWarning(const std::string& text) override;
    void ShowFailure(const Message& text, const std::string& reason) override;
    void Warn(const Message& text) override;
    // The warnings held since the last call, in one box that waits for nobody (none when there
    // are none).
    void ShowWarnings();

  private:
    void Show(bool error, const std::string& text);

    QString caption_;
    QPointer<QWidget> owner_;
    std::vector<std::string> warnings_;
};

}  // namespace tally
