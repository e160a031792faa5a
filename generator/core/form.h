#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/system/system.h"
#include "common/text/line_list.h"
#include "common/text/text_file.h"
#include "generator/pages/page_writer.h"
#include "generator/scan/read_characters.h"
#include "generator/scan/save_lines.h"
#include "generator/scan/skill_scores.h"
#include "generator/table/character_table.h"
#include "generator/table/form_storage.h"
#include "generator/table/gauge.h"
#include "generator/table/load_run_settings.h"
#include "generator/table/ranking.h"
#include "generator/table/window_contents.h"

namespace tally {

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
    // then leave the account save file alone and only open the character save file instead of
    // loading it, failing exactly where loading would, and a run reads the character save file
    // from disk, holding no more of it than a window's reach. Both areas keep what they held;
    // when start-up stopped before the character save file, a run scans Memo3 as it stands, as
    // it would have.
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

    // The run's state, for tests.
    CharacterTable& Table() { return table_; }
    std::int32_t LastRow() const { return lastRow_; }
    const std::array<std::string, kColumnSwitchCount>& ColumnSwitches() const {
        return settings_.columnSwitches;
    }
    const std::array<std::string, kSkillCount>& SkillSwitches() const {
        return settings_.skillSwitches;
    }

    // The steps of one run, in their order; each throws Failure. Each is a function of the header
    // of its name (load_run_settings.h, read_characters.h, skill_scores.h, ranking.h,
    // page_writer.h) over the table and the settings; these lend it the window's state.
    void LoadRunSettings() { tally::LoadRunSettings(Storage(), settings_, lastRow_); }
    void ReadCharacters();
    void SumSkills() { tally::SumSkills(table_, lastRow_); }
    void SortTable() {
        tally::SortTable(table_, lastRow_, settings_.columnSwitches[kSortKeyLine],
                         &settings_.kindOrder);
    }
    void WritePages();
    void WriteCharacterPage(int row) {
        tally::WriteCharacterPage(Storage(), settings_, table_[static_cast<std::size_t>(row)],
                                  characterTemplate_);
    }
    void ClearTable() { tally::ClearTable(table_, lastRow_); }

    static constexpr std::string_view kCredit = tally::kCredit;

    // Where a scan splits a save held in memory, to read its parts at once: at the start of the
    // first line at or after offset (none when that is past the end); without offset, in as many
    // parts as ScanSplitPoints gives a large save. The outcome never depends on it.
    void SplitScansAt(std::optional<std::size_t> offset) { scanSplit_ = offset; }

  private:
    FormStorage Storage() { return {memos_, labels_, gauge_, observer_, reporter_}; }
    void LoadArea(Area area, const std::string& fileName) { Storage().Load(area, fileName); }
    // Start-up's and "reload all"'s loading of Memo2 and Memo3.
    void LoadSaveArea(Area area, const std::string& fileName);
    // What the operator saves must survive a power cut; a page is made again at the next run.
    void SaveArea(Area area, const std::string& fileName, Durability durability);
    void SetLabel(int number, std::string_view text);
    // The shared start of start-up and "reload all": the settings text, the labels that show its
    // lines (all of them, or only the two save-file paths) and the two save files they name.
    enum class SetupLabels { All, SavePathsOnly };
    void LoadSetupAndSaves(SetupLabels labels);

    ErrorReporter& reporter_;
    FormObserver* observer_ = nullptr;
    std::array<LineList, 9> memos_;      // indexed by Area; slot 0 unused
    std::array<std::string, 8> labels_;  // Label1 to Label7; slot 0 unused
    Gauge gauge_;
    bool timerArmed_ = true;
    bool closeRequested_ = false;

    bool saveFilesFromDisk_ = false;
    // With saveFilesFromDisk_: the character save file as start-up or "reload all" opened it, once
    // one of them has.
    std::optional<SaveFileOnDisk> saveOnDisk_;
    // The name of the character save file when Memo3 holds it as loaded and the game server had
    // not finished writing it (no end-of-save line); empty once the operator edits the area.
    std::string incompleteSave_;
    ScanFound scanFound_;

    LineFileCache characterTemplate_;

    CharacterTable table_;
    std::int32_t lastRow_ = -1;
    std::optional<std::size_t> scanSplit_;
    RunSettings settings_;
};

}  // namespace tally
