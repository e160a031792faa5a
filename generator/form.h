#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/failure.h"
#include "common/line_list.h"
#include "common/settings_files.h"
#include "common/system.h"
#include "common/text_file.h"
#include "common/vocabulary.h"
#include "generator/character_table.h"
#include "generator/gauge.h"
#include "generator/save_lines.h"

namespace tally {

// The sum of a row's 50 skill slots, as the run makes it.
double SkillSumOf(const CharacterRecord& record);

// The text areas of the window. Memo1 to Memo5 are shown; Memo6 to Memo8 hold the settings lists
// of the last run and are never shown.
enum class Area { Memo1 = 1, Memo2, Memo3, Memo4, Memo5, Memo6, Memo7, Memo8 };

// Told of every change the core makes to what the window shows. The window redraws lazily,
// except for the progress bar, which must repaint at once, also in the middle of a run.
class FormObserver {
  public:
    virtual ~FormObserver() = default;
    virtual void AreaChanged(Area) {}
    // A file was loaded into the area whole: the window shows it anew from its top line.
    virtual void AreaLoaded(Area area) { AreaChanged(area); }
    virtual void LabelChanged(int /*label number 1 to 7*/) {}
    virtual void GaugeChanged() {}
};

// The generator's whole state and behaviour without widgets: its text areas, labels and progress
// bar as working storage, the character table, the run settings and the window's event
// handlers. The window and the headless run both drive this class.
//
// Every handler catches the failure that ends it, hands its text to the reporter and returns
// false; it returns true when it completed.
class GeneratorForm {
  public:
    explicit GeneratorForm(ErrorReporter& reporter);

    void SetObserver(FormObserver* observer) { observer_ = observer; }

    // For a run without a window, where nobody sees Memo2 and Memo3: start-up and "reload all"
    // then only open the two save files instead of loading them, failing exactly where loading
    // would, and a run reads the character save file from disk, holding no more of it than a
    // window's reach. Both areas keep what they held; when start-up stopped before the character
    // save file, a run scans Memo3 as it stands, as it would have.
    void ReadSaveFilesFromDisk() { saveFilesFromDisk_ = true; }

    // Event handlers, named as the window names them.
    bool FormCreate();
    bool open1Click();
    bool save1Click();
    bool reload1Click();
    bool configure1Click();
    bool load1Click();
    bool save2Click();
    bool load2Click();
    bool save3Click();
    // The automatic mode's one tick: disarms the timer and, when AutoFlag is exactly "0", runs
    // and then asks the window to close. Returns false when that run failed.
    bool Timer1Timer();

    bool TimerArmed() const { return timerArmed_; }
    bool CloseRequested() const { return closeRequested_; }

    // Working storage, as the window shows it.
    LineList& Memo(Area area) { return memos_[static_cast<int>(area)]; }
    const LineList& Memo(Area area) const { return memos_[static_cast<int>(area)]; }
    const std::string& Label(int number) const { return labels_.at(number); }
    const Gauge& Gauge1() const { return gauge_; }
    // The operator changed an area through the window; the next command that reads it counts it.
    void AreaEdited(Area area);

    // The run's state, for the run steps and for tests.
    CharacterTable& Table() { return table_; }
    std::int32_t LastRow() const { return lastRow_; }
    const std::array<std::string, kColumnSwitchCount>& ColumnSwitches() const {
        return columnSwitches_;
    }
    const std::array<std::string, kSkillCount>& SkillSwitches() const { return skillSwitches_; }

    // The steps of one run, in their order; each throws Failure.
    void LoadRunSettings();
    void ReadCharacters();
    // Reads the skills of a section into a row; window holds the section's lines from its header.
    void ReadSkills(int row, const SectionWindow& window);
    void ReadSkillsInto(CharacterRecord& record, const SectionWindow& window);
    void SumSkills();
    void SortTable();
    void WritePages();
    void WriteCharacterPage(int row);
    void ClearTable();

    // The one fixed credit line of both kinds of page.
    static constexpr std::string_view kCredit = "Ranking made by Tallyhall";

  private:
    using IgnoredNames = std::unordered_set<std::string_view>;
    // The scan over the lines of the save file, wherever they are held, and one accepted section
    // of it: the ignore test, then a row with its kind (when taken), keys and skills.
    void ScanSave(SaveLines& save);
    void ReadSection(const SectionWindow& window, std::optional<std::string_view> kind,
                     const IgnoredNames& ignored);
    void StartScan();
    // The kind, the keys and the skills of an accepted section.
    void ReadRow(CharacterRecord& row, const SectionWindow& window,
                 std::optional<std::string_view> kind);
    // Past the table's capacity: a section read into a row of its own takes the place of the
    // lowest-ranked row when it ranks above it, so the table holds the best of all sections.
    void KeepBestRanked(CharacterRecord&& candidate, std::uint64_t place);
    // Puts rows that took another's place back in file order, which the ranking's ties keep.
    void RestoreFileOrder();

    void LoadArea(Area area, const std::string& fileName);
    // Start-up's and "reload all"'s loading of Memo2 and Memo3.
    void LoadSaveArea(Area area, const std::string& fileName);
    // What the operator saves must survive a power cut; a page is made again at the next run.
    void SaveArea(Area area, const std::string& fileName, Durability durability);
    void SetLabel(int number, std::string_view text);
    // The shared start of start-up and "reload all": the settings text, the labels that show its
    // lines (all of them, or only the two save-file paths) and the two save files they name.
    enum class SetupLabels { All, SavePathsOnly };
    void LoadSetupAndSaves(SetupLabels labels);
    void SetGauge(void (Gauge::*set)(std::int32_t), std::int32_t value);
    void SetGaugeMin(std::int32_t value) { SetGauge(&Gauge::SetMin, value); }
    void SetGaugeMax(std::int32_t value) { SetGauge(&Gauge::SetMax, value); }
    void SetGaugeProgress(std::int32_t value) { SetGauge(&Gauge::SetProgress, value); }
    std::string OutputDir() const;

    ErrorReporter& reporter_;
    FormObserver* observer_ = nullptr;
    std::array<LineList, 9> memos_;      // indexed by Area; slot 0 unused
    std::array<std::string, 8> labels_;  // Label1 to Label7; slot 0 unused
    Gauge gauge_;
    bool timerArmed_ = true;
    bool closeRequested_ = false;

    bool saveFilesFromDisk_ = false;
    // With saveFilesFromDisk_: the character save file as start-up or "reload all" opened it, and
    // its name, once one of them has.
    system::File saveFile_;
    std::optional<std::string> saveFileName_;

    LineFileCache characterTemplate_;

    CharacterTable table_;
    std::int32_t lastRow_ = -1;
    // The scan's count of accepted sections, each row's place among them, how many sections the
    // full table could not take, and, once it is full, its rows as a heap, the lowest-ranked on
    // top.
    std::uint64_t accepted_ = 0;
    std::array<std::uint64_t, kCharacterCapacity> fileOrder_{};
    std::int64_t leftOut_ = 0;
    std::vector<int> lowestRankedFirst_;
    std::array<std::string, kColumnSwitchCount> columnSwitches_;
    std::array<std::string, kSkillCount> skillSwitches_;
};

}  // namespace tally
