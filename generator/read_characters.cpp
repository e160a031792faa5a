// The scan of a run: accepted character sections of the save file become rows of the table.
#include <string>

#include "common/failure.h"
#include "common/numbers.h"
#include "common/settings_files.h"
#include "common/text_file.h"
#include "generator/columns.h"
#include "generator/form.h"
#include "generator/key_line.h"

namespace tally {

namespace {

// The keys of a section are read in the header line and the 50 lines after it.
constexpr std::size_t kScalarWindow = 51;
constexpr std::string_view kNameKey = "NAME";
constexpr std::size_t kNameTail = 20;
constexpr std::size_t kNumberTail = 10;

// The line whose text, past its first five characters ("NAME="), the ignore list is matched
// against.
constexpr std::size_t kIgnoreNameOffset = 3;
constexpr std::size_t kIgnoreNameSkip = 5;

// The accepted header a line is, or nothing.
const AcceptedHeader* AcceptedHeaderOf(std::string_view line) {
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (line == header.line) return &header;
    }
    return nullptr;
}

}  // namespace

void GeneratorForm::ReadCharacters() {
    if (!saveFileName_) {
        LineListSaveLines lines(Memo(Area::Memo3));
        ScanSave(lines);
        return;
    }
    // The file held open since start-up is read once; a later run opens it again by its name.
    system::File file = saveFile_ ? std::move(saveFile_) : OpenFileForReading(*saveFileName_);
    SaveFileLines lines(std::move(file), *saveFileName_);
    ScanSave(lines);
}

void GeneratorForm::ScanSave(SaveLines& save) {
    const LineList& ignoreLines = Memo(Area::Memo8);
    IgnoredNames ignored;
    for (std::size_t i = 0; i < ignoreLines.Count(); ++i) ignored.insert(ignoreLines.Line(i));
    const bool takeKind = IsShown(columnSwitches_[kKindColumn], kColumns[kKindColumn].key);

    SectionWindow window;
    while (const std::optional<std::string_view> line = save.NextCandidate()) {
        const AcceptedHeader* header = AcceptedHeaderOf(*line);
        if (header == nullptr) continue;
        save.Window(window);
        ReadSection(window, takeKind ? header->kind : std::optional<std::string_view>(), ignored);
    }
}

void GeneratorForm::ReadSection(const SectionWindow& window, std::optional<std::string_view> kind,
                                const IgnoredNames& ignored) {
    const std::string_view nameLine = window[kIgnoreNameOffset];
    const std::string_view nameText =
        nameLine.size() > kIgnoreNameSkip ? nameLine.substr(kIgnoreNameSkip) : std::string_view();
    if (!ignored.empty() && ignored.count(nameText) != 0) return;

    if (lastRow_ + 1 >= kCharacterCapacity) {
        throw Failure("The save file holds more than " + std::to_string(kCharacterCapacity) +
                      " characters to rank, and the ranking holds at most " +
                      std::to_string(kCharacterCapacity) + "; add the others to ignore.txt");
    }
    ++lastRow_;
    CharacterRecord& row = table_[static_cast<std::size_t>(lastRow_)];
    row.GmCount = 0;
    if (kind) row.Kind = std::string(*kind);

    for (std::size_t d = 0; d < kScalarWindow; ++d) {
        if (const auto value = KeyLineValue(window[d], kNameKey, kNameTail)) {
            row.Name = std::string(*value);
        }
    }
    for (const int c : kScannedColumns) {
        if (!IsRead(columnSwitches_[static_cast<std::size_t>(c)])) continue;
        const Column& column = kColumns[static_cast<std::size_t>(c)];
        for (std::size_t d = 0; d < kScalarWindow; ++d) {
            if (const auto value = KeyLineValue(window[d], column.key, kNumberTail)) {
                row.*column.integer = StrToInt(*value);
            }
        }
    }
    ReadSkills(lastRow_, window);
}

}  // namespace tally
