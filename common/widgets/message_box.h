#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>

#include "common/failure.h"

namespace tally {

// A window's messages as modal message boxes with one OK button and the program's name as
// caption: errors with the error icon, notices without one. The 8-bit texts are shown as plain
// text, since a file name may hold "<".
class MessageBoxReporter : public MessageReporter {
  public:
    MessageBoxReporter(QString caption, QWidget* owner)
        : caption_(std::move(caption)), owner_(owner) {}

    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;

  private:
    void Show(bool error, const std::string& text);

    QString caption_;
    QPointer<QWidget> owner_;
};

}  // namespace tally
