/*
 * Carries out the window's commands on the text areas, labels and progress bar, and tells the
 * observer, if there is one, what changed. Start-up loads the setup text into Memo1 and copies
 * lines of it into labels; the commands that load and save the templates then take their paths
 * from those labels, not from Memo1. Handlers that touch files pass their steps to RunHandler, so
 * a step that throws ends the handler there, and what earlier steps did stays.
 */
#include "generator/form.h"

#include "common/failure.h"
#include "common/settings_files.h"
#include "common/text_file.h"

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
    if (observer_) observer_->AreaChanged(area);
}

void GeneratorForm::LoadArea(Area area, const std::string& fileName) {
    // A failed load leaves the area as it was.
    Memo(area) = ReadLineFile(fileName);
    if (observer_) observer_->AreaChanged(area);
}

void GeneratorForm::LoadSaveArea(Area area, const std::string& fileName) {
    if (!saveFilesFromDisk_) return LoadArea(area, fileName);
    system::File file = OpenFileForReading(fileName);
    // For Memo2 the opening was the whole check; nothing of the file is kept.
    if (area != Area::Memo3) return;
    // Reached only once the open succeeded, so the file and its name stay a pair.
    saveFile_ = std::move(file);
    saveFileName_ = fileName;
}

void GeneratorForm::SaveArea(Area area, const std::string& fileName, Durability durability) {
    WriteLineFile(fileName, Memo(area), durability);
}

void GeneratorForm::SetLabel(int number, std::string_view text) {
    labels_[number] = std::string(text);
    if (observer_) observer_->LabelChanged(number);
}

// Notifies only when the percentage moved. An observer may repaint at once in the middle of a run,
// so steps too small to show cost no repaint; the other two gauge setters do the same.
void GeneratorForm::SetGaugeMin(std::int32_t value) {
    const int before = gauge_.Percent();
    gauge_.SetMin(value);
    if (observer_ && gauge_.Percent() != before) observer_->GaugeChanged();
}

void GeneratorForm::SetGaugeMax(std::int32_t value) {
    const int before = gauge_.Percent();
    gauge_.SetMax(value);
    if (observer_ && gauge_.Percent() != before) observer_->GaugeChanged();
}

void GeneratorForm::SetGaugeProgress(std::int32_t value) {
    const int before = gauge_.Percent();
    gauge_.SetProgress(value);
    if (observer_ && gauge_.Percent() != before) observer_->GaugeChanged();
}

// Read from Memo1 at each call, so an edit of that area counts without a reload.
std::string GeneratorForm::OutputDir() const {
    return std::string(Memo(Area::Memo1).Line(kOutputDirLine));
}

// The labels are all set before the first save file is touched, so a missing save file still
// leaves the automatic switch and the template paths in place for later commands. The areas after
// the failing one are not loaded. When the setup text itself cannot be loaded, the labels keep
// their constructor texts, none of which is "0", so the timer starts no run.
bool GeneratorForm::FormCreate() {
    return RunHandler(reporter_, [&] {
        LoadArea(Area::Memo1, kSetupFile);
        const LineList& setup = Memo(Area::Memo1);
        SetLabel(kAccountSavePathLabel, setup.Line(kAccountSavePathLine));
        SetLabel(kCharacterSavePathLabel, setup.Line(kCharacterSavePathLine));
        SetLabel(kMainTemplatePathLabel, setup.Line(kMainTemplatePathLine));
        SetLabel(kAutoFlagLabel, setup.Line(kAutoFlagLine));
        SetLabel(kCharacterTemplatePathLabel, setup.Line(kCharacterTemplatePathLine));
        SetLabel(kFreeTextLabel, setup.Line(kFreeTextLine));
        LoadSaveArea(Area::Memo2, Label(kAccountSavePathLabel));
        LoadSaveArea(Area::Memo3, Label(kCharacterSavePathLabel));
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

// Refreshes only the two save paths and their areas: the template paths and the automatic switch
// keep their labels, and edits in Memo4 and Memo5 survive.
bool GeneratorForm::reload1Click() {
    return RunHandler(reporter_, [&] {
        LoadArea(Area::Memo1, kSetupFile);
        const LineList& setup = Memo(Area::Memo1);
        SetLabel(kAccountSavePathLabel, setup.Line(kAccountSavePathLine));
        SetLabel(kCharacterSavePathLabel, setup.Line(kCharacterSavePathLine));
        LoadSaveArea(Area::Memo2, Label(kAccountSavePathLabel));
        LoadSaveArea(Area::Memo3, Label(kCharacterSavePathLabel));
    });
}

bool GeneratorForm::configure1Click() {
    const bool completed = RunHandler(reporter_, [&] {
        // The settings come first because later steps use them: the sort takes its key and kind
        // order from there.
        LoadRunSettings();
        ReadCharacters();
        SumSkills();
        SortTable();
        WritePages();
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
    // Disarmed before the run, so a tick that arrives during it does nothing.
    timerArmed_ = false;
    // The text must match exactly: an empty line or "00" does not start a run.
    if (Label(kAutoFlagLabel) != "0") return true;
    // A failed run leaves the close request unset, so the window is not asked to close.
    if (!configure1Click()) return false;
    closeRequested_ = true;
    return true;
}

}  // namespace tally
