#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/failure.h"
#include "common/text/line_list.h"

namespace tally {

// What each control of the editor's window holds, in one place; the names are the window's own.
// - Check boxes, known by the number of their control: CheckBox1 to CheckBox9 and CheckBox63 the
//   ten columns of the main page (top.cfg lines 0 to 9), CheckBox10 the character pages switch
//   (line 11), CheckBox11 to CheckBox60 the skills (skill.cfg lines 0 to 49).
// - ComboBox1: the sort field (top.cfg line 10), picked from the ticked columns.
// - BitBtn1 "Сформировать" writes top.cfg and skill.cfg; BitBtn2 "Снять всё" and BitBtn3
//   "Установить всё" untick and tick every skill; BitBtn4 "Игнор лист" opens and saves the
//   ignore list (Memo3, ignore.txt); BitBtn5 "Пути" opens and saves the paths (Panel2).
// - Panel1 holds the skills; Panel2 the paths, Edit1 to Edit6 for setup.txt lines 0 to 5 (the
//   account save, the character save, the main template, the automatic switch, the output
//   folder, the character template); later lines of setup.txt have no field and stay as they are.
// - Gauge1 counts the steps of BitBtn1Click, 0 to kGaugeMax.
inline constexpr int kSkillTableBox = 10;
inline constexpr int kLastColumnBox = 63;
constexpr int ColumnBox(int column) { return column < 9 ? column + 1 : kLastColumnBox; }
constexpr int SkillBox(int skill) { return 11 + skill; }

inline constexpr int kGaugeMax = 7;
inline constexpr int kEditCount = 6;

// "Выберите сортировку" in code page 1251.
inline constexpr std::string_view kChooseSortNotice =
    "\xC2\xFB\xE1\xE5\xF0\xE8\xF2\xE5 \xF1\xEE\xF0\xF2\xE8\xF0\xEE\xE2\xEA\xF3";

// Told of the changes the editor makes that the window must show: the progress bar, which must
// repaint at once, in the middle of a handler, and the texts the editor itself replaces (the
// window leaves alone what the operator typed there).
class EditorObserver {
  public:
    virtual ~EditorObserver() = default;
    virtual void GaugeChanged() {}
    virtual void Memo3Replaced() {}
    virtual void EditsFilled() {}
};

// The settings editor's whole state and behaviour without widgets: the boxes, the sort field,
// the progress bar, the two panels with their texts, and the window's event handlers. The window
// shows this state and forwards the operator's changes and events to it.
//
// A handler that can fail catches the failure that ends it, hands its text to the reporter and
// returns false; it returns true when it completed.
class SettingsEditor {
  public:
    explicit SettingsEditor(MessageReporter& reporter);

    void SetObserver(EditorObserver* observer) { observer_ = observer; }

    // Event handlers, named as the window names them.
    bool FormCreate();
    void ComboBox1Enter();
    void CheckBox10Click();
    bool BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    bool BitBtn4Click();
    bool BitBtn5Click();

    // Check boxes by control number. Setting one runs no handler: the window calls
    // CheckBox10Click itself, as the switch's click event.
    bool Checked(int box) const;
    void SetChecked(int box, bool checked);

    // The sort field: its list, the picked item (-1 for none) and its text.
    const std::vector<std::string>& ComboBox1Items() const { return sortItems_; }
    int ComboBox1Index() const { return sortIndex_; }
    const std::string& ComboBox1Text() const { return sortText_; }
    // The operator picks item index of the list.
    void PickComboBox1(int index);

    // The progress bar, 0 to kGaugeMax, and the whole percentage it shows.
    int Gauge1() const { return gauge_; }
    int Gauge1Percent() const { return gauge_ * 100 / kGaugeMax; }

    bool Panel1Visible() const { return panel1Visible_; }
    // BitBtn2 ("Снять всё") and BitBtn3 ("Установить всё").
    bool SkillButtonsEnabled() const { return skillButtonsEnabled_; }
    bool Memo3Visible() const { return memo3Visible_; }
    bool Panel2Visible() const { return panel2Visible_; }

    // The ignore-list text; SetMemo3 takes the operator's edit.
    const LineList& Memo3() const { return memo3_; }
    void SetMemo3(LineList text) { memo3_ = std::move(text); }

    // Edit1 to Edit6; SetEdit takes the operator's typing.
    const std::string& Edit(int number) const { return edits_.at(number - 1); }
    void SetEdit(int number, std::string text) { edits_.at(number - 1) = std::move(text); }

  private:
    void SetGauge1(int position);

    MessageReporter& reporter_;
    EditorObserver* observer_ = nullptr;
    std::array<bool, kLastColumnBox + 1> checked_{};  // by control number; 0, 61 and 62 unused
    std::vector<std::string> sortItems_;
    int sortIndex_ = -1;
    std::string sortText_;
    int gauge_ = 0;
    bool panel1Visible_ = true;
    bool skillButtonsEnabled_ = true;
    bool memo3Visible_ = false;
    bool panel2Visible_ = false;
    LineList memo3_;
    std::array<std::string, kEditCount> edits_;
    LineList columnLines_;
    LineList skillLines_;
    LineList setupText_;
};

}  // namespace tally
