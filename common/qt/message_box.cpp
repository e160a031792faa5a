/*
 * Shows errors and notices in boxes that hold the caller until they are closed, while warnings are
 * written out at once and collected for one later box. Both kinds take the owner as parent only
 * while it still exists and is visible.
 */
#include "common/qt/message_box.h"

#include <QMessageBox>

#include "common/qt/text_codec.h"
#include "common/system/system.h"

namespace tally {

void MessageBoxReporter::ShowError(const std::string& text) { Show(true, text); }

void MessageBoxReporter::ShowNotice(const std::string& text) { Show(false, text); }

void MessageBoxReporter::ShowWarning(const std::string& text) {
    system::WriteErrorLine(caption_.toStdString() + ": " + text);
    warnings_.push_back(text);
}

void MessageBoxReporter::ShowFailure(const Message& text, const std::string& /*reason*/) {
    Show(true, text.Shown());
}

void MessageBoxReporter::Warn(const Message& text) {
    // The error line gets the english text and the held list the shown one, so the two may be
    // worded differently.
    system::WriteErrorLine(caption_.toStdString() + ": " + text.english);
    warnings_.push_back(text.Shown());
}

void MessageBoxReporter::ShowWarnings() {
    if (warnings_.empty()) return;
    const std::string text = WarningsText(warnings_, true);
    // Emptied before the box appears, so a warning that comes while it is open waits for the next
    // call.
    warnings_.clear();
    QWidget* parent = owner_ && owner_->isVisible() ? owner_.data() : nullptr;
    // Made on the heap because it outlives this call; WA_DeleteOnClose frees it.
    auto* box = new QMessageBox(QMessageBox::Warning, caption_, DecodeCp1251(text), QMessageBox::Ok,
                                parent);
    box->setObjectName(QStringLiteral("warnings"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void MessageBoxReporter::Show(bool error, const std::string& text) {
    // A window not yet shown (start-up) makes a poor parent: the box would be placed off it.
    QWidget* parent = owner_ && owner_->isVisible() ? owner_.data() : nullptr;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, caption_,
                    DecodeCp1251(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tally
