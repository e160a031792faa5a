/*
 * Decoding sizes the string to one UTF-16 unit per byte beforehand, so the codec writes straight
 * into it.
 */
#include "common/qt/text_codec.h"

#include "common/base/cp1251.h"

namespace tally {

QString DecodeCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    Cp1251ToUtf16Into(bytes, Utf16Units(text));
    return text;
}

std::string EncodeCp1251(QStringView text) { return Utf16ToCp1251(Utf16View(text)); }

}  // namespace tally
