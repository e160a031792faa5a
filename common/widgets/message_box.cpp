#include "common/widgets/message_box.h"

#include <QMessageBox>

#include "common/widgets/text_codec.h"

namespace tally {

void MessageBoxReporter::ShowError(const std::string& text) { Show(true, text); }

void MessageBoxReporter::ShowNotice(const std::string& text) { Show(false, text); }

void MessageBoxReporter::Show(bool error, const std::string& text) {
    // A window not yet shown (start-up) makes a poor parent: the box would be placed off it.
    QWidget* parent = owner_ && owner_->isVisible() ? owner_.data() : nullptr;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, caption_,
                    DecodeCp1251(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tally
