/*
 * Holds the settings the window edits and moves them between memory and the settings files.
 * FormCreate ticks the boxes from the column and skill files, and BitBtn1Click writes both from
 * the boxes. The ignore list and the paths each have one button that loads and opens on one click,
 * then saves and closes on the next. File work runs inside RunHandler with the reporter, and an
 * observer, when set, hears of progress and replaced texts.
 */
#include "setup/core/settings_editor.h"

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/text/text_file.h"

namespace tally {

namespace {

// Progress after these skills of the skill list: 4 after Bowcraft, 5 after Hiding, 6 after
// Tinkering.
constexpr std::array<std::pair<int, int>, 3> kSkillProgress = {{{8, 4}, {21, 5}, {37, 6}}};

}  // namespace

SettingsEditor::SettingsEditor(MessageReporter& reporter) : reporter_(reporter) {
    checked_[kSkillTableBox] = true;
}

void SettingsEditor::SetGauge1(int position) {
    gauge_ = position;
    if (observer_) observer_->GaugeChanged();
}

// A negative box number becomes a huge index in the cast, so at() throws for it as it does for one
// past the end.
bool SettingsEditor::Checked(int box) const { return checked_.at(static_cast<std::size_t>(box)); }

void SettingsEditor::SetChecked(int box, bool checked) {
    checked_.at(static_cast<std::size_t>(box)) = checked;
}

// Keeps sortIndex_ and sortText_ in step; an index outside the list clears the pick.
void SettingsEditor::PickComboBox1(int index) {
    if (index < 0 || index >= static_cast<int>(sortItems_.size())) {
        sortIndex_ = -1;
        sortText_.clear();
        return;
    }
    sortIndex_ = index;
    sortText_ = sortItems_[static_cast<std::size_t>(index)];
}

bool SettingsEditor::FormCreate() {
    return RunHandler(reporter_, [&] {
        // Both lists are emptied first, so a read that throws leaves no old lines behind.
        columnLines_.Clear();
        skillLines_.Clear();
        columnLines_ = ReadLineFile(kColumnFile);
        skillLines_ = ReadLineFile(kSkillFile);
        for (int skill = 0; skill < kSkillCount; ++skill) {
            if (IsShown(skillLines_.Line(skill), kSkillList[skill])) {
                // Boxes are only switched on here; a line that does not match leaves its box as it
                // was.
                SetChecked(SkillBox(skill), true);
            }
        }
        for (int column = 0; column < kColumnCount; ++column) {
            if (IsShown(columnLines_.Line(column), kColumnKeys[column])) {
                SetChecked(ColumnBox(column), true);
            }
        }
        // Needs the column boxes set above, since it lists the ticked ones. With none ticked the
        // list is empty, and picking 0 leaves no choice.
        ComboBox1Enter();
        PickComboBox1(0);
    });
}

// Positions in the list are not column numbers: with only columns 0 and 3 ticked, item 1 is column
// 3. The old pick is dropped, as its index may no longer fit.
void SettingsEditor::ComboBox1Enter() {
    sortItems_.clear();
    PickComboBox1(-1);
    for (int column = 0; column < kColumnCount; ++column) {
        if (Checked(ColumnBox(column))) sortItems_.emplace_back(kColumnKeys[column]);
    }
}

void SettingsEditor::CheckBox10Click() {
    panel1Visible_ = Checked(kSkillTableBox);
    skillButtonsEnabled_ = Checked(kSkillTableBox);
}

bool SettingsEditor::BitBtn1Click() {
    // Without a sort column nothing is written, and the notice alone counts as a handled click.
    if (sortText_.empty()) {
        reporter_.ShowNotice(std::string(kChooseSortNotice));
        return true;
    }
    return RunHandler(reporter_, [&] {
        SetGauge1(1);
        columnLines_.Clear();
        for (int column = 0; column < kColumnCount; ++column) {
            // A column that is off still takes its line, because FormCreate matches lines to
            // columns by position.
            columnLines_.Add(Checked(ColumnBox(column)) ? kColumnKeys[column] : kSwitchOff);
        }
        columnLines_.Add(sortText_);
        SetGauge1(2);
        if (Checked(kSkillTableBox)) columnLines_.Add(kSkillPagesOn);
        WriteLineFile(kColumnFile, columnLines_, Durability::kDurable);
        SetGauge1(3);
        // With the skill table off, the skill file keeps its earlier choice.
        if (Checked(kSkillTableBox)) {
            skillLines_.Clear();
            for (int skill = 0; skill < kSkillCount; ++skill) {
                skillLines_.Add(Checked(SkillBox(skill)) ? kSkillList[skill] : kSwitchOff);
                for (const auto& [after, progress] : kSkillProgress) {
                    if (skill == after) SetGauge1(progress);
                }
            }
            WriteLineFile(kSkillFile, skillLines_, Durability::kDurable);
        }
        // Reached only when the writes above did not throw.
        SetGauge1(kGaugeMax);
    });
}

// Changes the boxes only; the file follows when BitBtn1Click saves.
void SettingsEditor::BitBtn2Click() {
    for (int skill = 0; skill < kSkillCount; ++skill) SetChecked(SkillBox(skill), false);
}

void SettingsEditor::BitBtn3Click() {
    for (int skill = 0; skill < kSkillCount; ++skill) SetChecked(SkillBox(skill), true);
}

bool SettingsEditor::BitBtn4Click() {
    return RunHandler(reporter_, [&] {
        if (!memo3Visible_) {
            memo3_.Clear();
            // Announced before the read as well, so that the emptied text is shown even if the
            // read throws.
            if (observer_) observer_->Memo3Replaced();
            memo3_ = ReadLineFile(kIgnoreFile);
            if (observer_) observer_->Memo3Replaced();
            // Set after the read, so a read that throws leaves the area closed and the next click
            // tries again. In the same way, a write that throws leaves it open with its text.
            memo3Visible_ = true;
        } else {
            WriteLineFile(kIgnoreFile, memo3_, Durability::kDurable);
            memo3Visible_ = false;
        }
    });
}

bool SettingsEditor::BitBtn5Click() {
    return RunHandler(reporter_, [&] {
        if (!panel2Visible_) {
            setupText_.Clear();
            setupText_ = ReadLineFile(kSetupFile);
            for (int number = 1; number <= kEditCount; ++number) {
                SetEdit(number, std::string(setupText_.Line(static_cast<std::size_t>(number - 1))));
            }
            if (observer_) observer_->EditsFilled();
            panel2Visible_ = true;
        } else {
            // A short file is lengthened so that no typed field is dropped.
            while (setupText_.Count() < kEditCount) setupText_.Add("");
            for (int number = 1; number <= kEditCount; ++number) {
                // Lines after the first kEditCount are not touched and go back as they were read.
                setupText_.Replace(static_cast<std::size_t>(number - 1), Edit(number));
            }
            WriteLineFile(kSetupFile, setupText_, Durability::kDurable);
            panel2Visible_ = false;
        }
    });
}

}  // namespace tally
