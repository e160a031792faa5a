/*
 * Decides whether a character's name can be a page file, and turns names into links. WhyNoPage
 * puts the hidden-file tests in front of WhyNoPageFile, which goes through separators, the main
 * page's name and the system's own rules; the first reason found is the answer. The English
 * reasons serve as keys too, since RussianWhyNoPage finds its translation by comparing their text.
 * A link is encoded twice in a fixed order: percent signs for the URL, then entities for the
 * attribute.
 */
#include "generator/pages/page_names.h"

#include "common/system/system.h"
#include "generator/pages/page_writer.h"

namespace tally {

std::optional<std::string> WhyNoPage(std::string_view name) {
    if (name.empty()) return "its name is empty";
    // front() needs at least one character, so the empty name has to be turned away first.
    if (name.front() == '.') return "its name begins with \".\"";
    return WhyNoPageFile(name);
}

std::optional<std::string> WhyNoPageFile(std::string_view name) {
    // The length is given because the set ends in a NUL: without it the view would stop after the
    // colon, and a NUL in a name would pass this test.
    const std::size_t refused = name.find_first_of(std::string_view("\\/:\0", 4));
    if (refused != std::string_view::npos) {
        return "its name holds \"" + std::string(1, name[refused]) + "\"";
    }
    const std::string fileName = std::string(name) + std::string(kPageExtension);
    // Its page would take the place of the ranking, which a failed run must leave as it was.
    if (system::FileNameKey(fileName) == system::FileNameKey(kMainPageName)) {
        return "its name is that of the main page";
    }
    return system::PageNameRefusal(fileName);
}

std::string RussianWhyNoPage(std::string_view why) {
    struct Form {
        std::string_view english;
        const char* russian;
    };
    // Matched letter for letter: a reason reworded in English must be reworded here too, or it is
    // returned untranslated.
    static constexpr Form kWhole[] = {
        {"its name is empty", "имя пустое"},
        {"its name begins with \".\"", "имя начинается с \".\""},
        {"its name is that of the main page", "имя совпадает с именем главной страницы"},
        {"its name is that of a device", "имя совпадает с именем устройства"},
        {"its name is too long for a file name", "имя слишком длинное для имени файла"},
    };
    for (const Form& form : kWhole) {
        if (why == form.english) return Russian(form.russian);
    }
    constexpr std::string_view kHolds = "its name holds ";
    if (why.starts_with(kHolds))
        return Russian("в имени есть ") + std::string(why.substr(kHolds.size()));
    return std::string(why);
}

// One pass over the input, so the "&" of an entity just added is not escaped again.
std::string HtmlEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string PageHref(std::string_view name) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string link;
    link.reserve(name.size() + 8);
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, because a Cyrillic byte in a signed char would be negative and be taken for a
        // control byte.
        const auto byte = static_cast<unsigned char>(name[i]);
        // "%" would start an escape, "#" a fragment, "?" a query; a browser drops control bytes
        // and a leading blank from a link.
        const bool encoded = byte == '%' || byte == '#' || byte == '?' || byte < 0x20 ||
                             byte == 0x7F || (byte == ' ' && i == 0);
        if (encoded) {
            // "#" is byte 0x23 and becomes "%23".
            link += '%';
            link += kHex[byte >> 4];
            link += kHex[byte & 0x0F];
        } else {
            link += static_cast<char>(byte);
        }
    }
    link += kPageExtension;
    return link;
}

std::string PageLink(std::string_view name) { return HtmlEscaped(PageHref(name)); }

}  // namespace tally
