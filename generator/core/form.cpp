#include "generator/core/form.h"

#include <iterator>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/text/text_file.h"

namespace tally {

GeneratorForm::GeneratorForm(ErrorReporter& reporter) : reporter_(reporter) {
    // Before start-up fills them, the controls show their own names.
    for (int number = 1; number <= 7; ++number) labels_[number] = "Label" + std::to_string(number);
    labels_[1] = "\xD4\xE0\xE9\xEB \xED\xE0\xF1\xF2\xF0\xEE\xE5\xEA:";  // 1251 bytes
    labels_[kMainTemplatePathLabel] = "HTML configs";
    for (int number = 1; number <= 8; ++number) {
        if (number == 4) continue;
        memos_[number].Add("Memo" + std::to_string(number));
    }
}

void GeneratorForm::AreaEdited(Area area) {
    // What the operator typed is the save a run reads, as it stands.
    if (area == Area::Memo3) incompleteSave_.clear();
    Storage().Changed(area);
}

void GeneratorForm::LoadSaveArea(Area area, const std::string& fileName) {
    if (!saveFilesFromDisk_) {
        // The game server may be rewriting the file: the area takes one whole version of it, and,
        // for the character save file, one it has finished writing, if that comes in time.
        LineList lines = ReadSettledLineFile(fileName);
        bool complete = true;
        if (area == Area::Memo3) {
            for (int attempt = 1;; ++attempt) {
                complete = EndsWithEndOfSave(lines.LoadedBytes().value_or(std::string_view()));
                if (complete || attempt == kReadAttempts) break;
                PauseBeforeReadingAgain();
                lines = ReadSettledLineFile(fileName);
            }
        }
        Memo(area) = std::move(lines);
        if (area == Area::Memo3) incompleteSave_ = complete ? std::string() : fileName;
        if (observer_) observer_->AreaLoaded(area);
        return;
    }
    // Nothing of the account save reaches a page, and it holds the players' passwords: a run
    // that shows nothing does not open it, so its user needs no right to read it.
    if (area != Area::Memo3) return;
    saveOnDisk_ = SaveFileOnDisk{OpenFileForReading(fileName), fileName};
}

void GeneratorForm::SaveArea(Area area, const std::string& fileName, Durability durability) {
    WriteLineFile(fileName, Memo(area), durability);
}

void GeneratorForm::SetLabel(int number, std::string_view text) {
    labels_[number] = std::string(text);
    if (observer_) observer_->LabelChanged(number);
}

namespace {

// The labels that show a line of setup.txt, the two save-file paths first.
struct LabelLine {
    int label;
    int line;
};
constexpr LabelLine kLabelLines[] = {
    {kAccountSavePathLabel, kAccountSavePathLine},
    {kCharacterSavePathLabel, kCharacterSavePathLine},
    {kMainTemplatePathLabel, kMainTemplatePathLine},
    {kAutoFlagLabel, kAutoFlagLine},
    {kCharacterTemplatePathLabel, kCharacterTemplatePathLine},
    {kFreeTextLabel, kFreeTextLine},
};
constexpr std::size_t kSavePathLabelCount = 2;

}  // namespace

void GeneratorForm::LoadSetupAndSaves(SetupLabels labels) {
    LoadArea(Area::Memo1, kSetupFile);
    const LineList& setup = Memo(Area::Memo1);
    const std::size_t count =
        labels == SetupLabels::All ? std::size(kLabelLines) : kSavePathLabelCount;
    for (std::size_t i = 0; i < count; ++i) {
        SetLabel(kLabelLines[i].label, setup.Line(static_cast<std::size_t>(kLabelLines[i].line)));
    }
    LoadSaveArea(Area::Memo2, Label(kAccountSavePathLabel));
    LoadSaveArea(Area::Memo3, Label(kCharacterSavePathLabel));
}

void GeneratorForm::ReadCharacters() {
    // The area shows what was read; a run does not rank a save the server was still writing.
    if (!saveOnDisk_ && !incompleteSave_.empty()) throw Incomplete(incompleteSave_);
    tally::ReadCharacters(Storage(), settings_, table_, lastRow_, scanFound_,
                          saveOnDisk_ ? &*saveOnDisk_ : nullptr, scanSplit_);
}

void GeneratorForm::WritePages() {
    try {
        tally::WritePages(Storage(), settings_, table_, lastRow_, characterTemplate_);
    } catch (Failure& failure) {
        // The progress bar refuses a run that ranks nobody; the scan knows why there is nobody.
        if (lastRow_ < 0 && failure.Reason().empty())
            failure.SetReason(WhyNobodyRanked(scanFound_, AcceptedHeaders(settings_.extras)));
        throw;
    }
}

bool GeneratorForm::FormCreate() {
    return RunHandler(reporter_, [&] {
        LoadSetupAndSaves(SetupLabels::All);
        LoadArea(Area::Memo4, Label(kMainTemplatePathLabel));
        LoadArea(Area::Memo5, Label(kCharacterTemplatePathLabel));
    });
}

bool GeneratorForm::open1Click() {
    return RunHandler(reporter_, [&] { LoadArea(Area::Memo1, kSetupFile); });
}

bool GeneratorForm::save1Click() {
    return RunHandler(reporter_, [&] { SaveArea(Area::Memo1, kSetupFile, Durability::kDurable); });
}

bool GeneratorForm::reload1Click() {
    return RunHandler(reporter_, [&] { LoadSetupAndSaves(SetupLabels::SavePathsOnly); });
}

bool GeneratorForm::configure1Click() {
    const bool completed = RunHandler(reporter_, [&] {
        LoadRunSettings();
        ReadCharacters();
        SumSkills();
        SortTable();
        WritePages();
        // What the ranking does not hold, once the run has completed, to an operator who named
        // headers in extras.cfg; without them a run says what it always said.
        const Extras& extras = settings_.extras;
        if (!extras.Values(kHeaderKey).empty() || !extras.Values(kShortHeadersKey).empty()) {
            const AcceptedHeaders headers(extras);
            const std::string skipped = SkippedSectionsWarning(scanFound_, headers);
            if (!skipped.empty()) {
                reporter_.Warn(ErrorText(
                    Message{skipped, RussianSkippedSectionsWarning(scanFound_, headers)}));
            }
        }
    });
    // A run ended by an error leaves the rows it took filled; the reader expects a run to start
    // from empty rows, so they are emptied here rather than left to leak into the next run.
    if (!completed) ClearTable();
    return completed;
}

bool GeneratorForm::load1Click() {
    return RunHandler(reporter_, [&] { LoadArea(Area::Memo4, Label(kMainTemplatePathLabel)); });
}

bool GeneratorForm::save2Click() {
    return RunHandler(reporter_, [&] {
        SaveArea(Area::Memo4, Label(kMainTemplatePathLabel), Durability::kDurable);
    });
}

bool GeneratorForm::load2Click() {
    return RunHandler(reporter_,
                      [&] { LoadArea(Area::Memo5, Label(kCharacterTemplatePathLabel)); });
}

bool GeneratorForm::save3Click() {
    return RunHandler(reporter_, [&] {
        SaveArea(Area::Memo5, Label(kCharacterTemplatePathLabel), Durability::kDurable);
    });
}

bool GeneratorForm::Timer1Timer() {
    if (!timerArmed_) return true;
    timerArmed_ = false;
    if (Label(kAutoFlagLabel) != "0") return true;
    if (!configure1Click()) return false;
    closeRequested_ = true;
    return true;
}

}  // namespace tally
