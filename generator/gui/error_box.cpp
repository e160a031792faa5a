#include "generator/gui/error_box.h"

#include <QMessageBox>

#include "common/widgets/text_codec.h"

namespace tally {

void ErrorBox::ShowError(const std::string& text) {
    // A window not yet shown (start-up) makes a poor parent: the box would be placed off it.
    QWidget* parent = owner_ && owner_->isVisible() ? owner_.data() : nullptr;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kCaption), DecodeCp1251(text),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // a file name may hold "<"
    box.exec();
}

}  // namespace tally
