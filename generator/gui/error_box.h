#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "generator/form.h"

namespace tally {

// The desktop's error report: a modal message box with the error icon, one OK button and the
// program's title as caption.
class ErrorBox : public ErrorReporter {
  public:
    explicit ErrorBox(QWidget* owner) : owner_(owner) {}
    void ShowError(const std::string& text) override;

    static constexpr const char* kCaption = "Tallyhall";

  private:
    QPointer<QWidget> owner_;
};

}  // namespace tally
