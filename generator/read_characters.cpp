// The scan of a run: accepted character sections of the save file become rows of the table.
#include <string>
#include <unordered_set>
#include <vector>

#include "common/failure.h"
#include "common/numbers.h"
#include "common/settings_files.h"
#include "generator/form.h"
#include "generator/key_line.h"

namespace tally {

namespace {

// The header lines that open a player character's section, and the kind each gives.
struct AcceptedHeader {
    std::string_view line;
    std::string_view kind;
};
constexpr AcceptedHeader kAcceptedHeaders[] = {
    {"[WORLDCHAR c_man]", "man"},
    {"[WORLDCHAR c_woman]", "woman"},
    {"[WORLDCHAR c_ghost_man]", "ghost"},
};

// Most lines of a save file are no header; their length, known without reading their bytes,
// turns them away before any comparison.
bool MayBeAcceptedHeader(std::size_t length) {
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (length == header.line.size()) return true;
    }
    return false;
}

// The accepted header a line is, or nothing.
const AcceptedHeader* AcceptedHeaderOf(std::string_view line) {
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (line == header.line) return &header;
    }
    return nullptr;
}

// The eight keys read from every accepted section, in the order they are read. The window is the
// header line and the 50 lines after it.
constexpr std::size_t kScalarWindow = 51;
constexpr std::size_t kNameTail = 20;
constexpr std::size_t kNumberTail = 10;
struct NumberKey {
    std::string_view key;
    int switchLine;  // the top.cfg line whose read test decides whether the key is read
    std::int32_t CharacterRecord::*field;
};
constexpr NumberKey kNumberKeys[] = {
    {"DEATHS", 5, &CharacterRecord::Deaths}, {"KILLS", 6, &CharacterRecord::Kills},
    {"STR", 0, &CharacterRecord::Str},       {"INT", 2, &CharacterRecord::Int},
    {"DEX", 1, &CharacterRecord::Dex},       {"KARMA", 3, &CharacterRecord::Karma},
    {"FAME", 4, &CharacterRecord::Fame},
};

// The line whose text, past its first five characters ("NAME="), the ignore list is matched
// against.
constexpr std::size_t kIgnoreNameOffset = 3;
constexpr std::size_t kIgnoreNameSkip = 5;

}  // namespace

void GeneratorForm::ReadCharacters() {
    const LineList& save = Memo(Area::Memo3);
    const LineList& ignoreLines = Memo(Area::Memo8);
    std::unordered_set<std::string_view> ignored;
    for (std::size_t i = 0; i < ignoreLines.Count(); ++i) ignored.insert(ignoreLines.Line(i));
    const bool takeKind = columnSwitches_[7] == kColumnKeys[7];

    // One accepted header at line h: the ignore test, then a row with its keys and skills.
    const auto readSection = [&](std::size_t h, const AcceptedHeader& header) {
        const std::string_view nameLine = save.Line(h + kIgnoreNameOffset);
        const std::string_view nameText = nameLine.size() > kIgnoreNameSkip
                                              ? nameLine.substr(kIgnoreNameSkip)
                                              : std::string_view();
        if (!ignored.empty() && ignored.count(nameText) != 0) return;

        if (lastRow_ + 1 >= kCharacterCapacity) {
            throw Failure("The save file holds more than " + std::to_string(kCharacterCapacity) +
                          " characters to rank, and the ranking holds at most " +
                          std::to_string(kCharacterCapacity) + "; add the others to ignore.txt");
        }
        ++lastRow_;
        CharacterRecord& row = table_[static_cast<std::size_t>(lastRow_)];
        row.GmCount = 0;
        if (takeKind) row.Kind = std::string(header.kind);

        for (std::size_t d = 0; d < kScalarWindow; ++d) {
            if (const auto value = KeyLineValue(save.Line(h + d), "NAME", kNameTail)) {
                row.Name = std::string(*value);
            }
        }
        for (const NumberKey& number : kNumberKeys) {
            if (!IsRead(columnSwitches_[static_cast<std::size_t>(number.switchLine)])) continue;
            for (std::size_t d = 0; d < kScalarWindow; ++d) {
                if (const auto value = KeyLineValue(save.Line(h + d), number.key, kNumberTail)) {
                    row.*number.field = StrToInt(*value);
                }
            }
        }
        ReadSkills(lastRow_, h);
    };

    // A list as it was loaded knows which of its lines open a section; after the operator's
    // edits every line is visited.
    if (const LineList::BracketLineList* sectionLines = save.BracketLines()) {
        constexpr std::string_view kHeaderHead =
            "[WORLDCH";  // what all accepted headers start with
        for (const LineList::BracketLine& line : *sectionLines) {
            if (!MayBeAcceptedHeader(line.length)) continue;
            if (std::string_view(line.head, sizeof line.head) != kHeaderHead) continue;
            const AcceptedHeader* header = AcceptedHeaderOf(save.Line(line.number));
            if (header != nullptr) readSection(line.number, *header);
        }
        return;
    }
    const std::size_t lineCount = save.Count();
    for (std::size_t h = 0; h < lineCount; ++h) {
        if (!MayBeAcceptedHeader(save.LineLength(h))) continue;
        if (const AcceptedHeader* header = AcceptedHeaderOf(save.Line(h))) readSection(h, *header);
    }
}

}  // namespace tally
