// The settings editor over fuzzed settings files: start-up, the paths panel, the ignore list and
// "Сформировать".
//
// Input: parts separated by the byte 0x1E: a control part, top.cfg, skill.cfg, setup.txt,
// ignore.txt, then the texts typed into the paths fields, one a line. Control bytes 0 to 3, for
// those four files in that order, make the file missing ("1"), a directory ("2"), a FIFO ("3") or
// a link to a file holding the part ("4"); bytes 4 to 9 say which of Edit1 to Edit6 is typed
// into ("1"); bytes from 10 on flip a box each (its control number is the byte modulo 64).
// Properties:
// - start-up fails only on an unreadable top.cfg or skill.cfg, with one message; it ticks exactly
//   the boxes whose line is their key text and offers the ticked columns as sort items;
// - the paths panel opens with the lines of setup.txt and, closed again, writes setup.txt with
//   the typed fields in lines 0 to 5 and every other byte of the text as it was;
// - the ignore list opened and closed unchanged writes its lines back by the writing rule;
// - the column and skill files written read back as the same boxes.
#include <string>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "fuzz/support.h"
#include "setup/core/settings_editor.h"

namespace {

using namespace tally::fuzz;
using tally::SettingsEditor;

constexpr const char* kFiles[] = {tally::kColumnFile, tally::kSkillFile, tally::kSetupFile,
                                  tally::kIgnoreFile};
constexpr std::size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

char ControlByte(const std::string& control, std::size_t i) {
    return i < control.size() ? control[i] : '0';
}

bool Readable(const std::string& control, std::size_t file) {
    return IsReadable(KindOf(ControlByte(control, file)));
}

void RequireBoxesOf(const SettingsEditor& editor, const std::vector<std::string>& columns,
                    const std::vector<std::string>& skills, std::string_view property) {
    std::vector<std::string> sortItems;
    for (int column = 0; column < tally::kColumnCount; ++column) {
        const bool shown = LineOf(columns, static_cast<std::size_t>(column)) ==
                           tally::kColumnKeys[static_cast<std::size_t>(column)];
        Require(editor.Checked(tally::ColumnBox(column)) == shown, property,
                "column " + std::to_string(column));
        if (shown) sortItems.emplace_back(tally::kColumnKeys[static_cast<std::size_t>(column)]);
    }
    for (int skill = 0; skill < tally::kSkillCount; ++skill) {
        const bool shown = LineOf(skills, static_cast<std::size_t>(skill)) ==
                           tally::kSkillList[static_cast<std::size_t>(skill)];
        Require(editor.Checked(tally::SkillBox(skill)) == shown, property,
                "skill " + std::to_string(skill));
    }
    Require(editor.ComboBox1Items() == sortItems, "the sort items are the ticked columns");
    Require(editor.ComboBox1Index() == (sortItems.empty() ? -1 : 0) &&
                editor.ComboBox1Text() == (sortItems.empty() ? "" : sortItems[0]),
            "start-up picks the first sort item");
}

void CheckPathsPanel(SettingsEditor& editor, RecordingReporter& reporter,
                     const std::string& control, const std::string& setupBytes,
                     const std::vector<std::string>& typed) {
    const std::size_t errors = reporter.errors.size();
    const bool opened = editor.BitBtn5Click();
    RequireHandlerOutcome("BitBtn5Click opening", opened, errors, reporter);
    if (!Readable(control, 2)) {
        Require(!opened && reporter.errors.back() == "Cannot open file setup.txt.",
                "an unreadable setup.txt is reported", reporter.errors.back());
        Require(!editor.Panel2Visible(), "the paths panel stays hidden when setup.txt fails");
        return;
    }
    Require(editor.Panel2Visible(), "the paths panel opens");
    SplitText setup = SplitReference(setupBytes);
    for (int number = 1; number <= tally::kEditCount; ++number) {
        Require(editor.Edit(number) == LineOf(setup.lines, static_cast<std::size_t>(number - 1)),
                "a paths field opens with its line", std::to_string(number));
    }

    // The window's fields hold one line each: the typed texts come from lines of the input.
    std::size_t nextTyped = 0;
    while (setup.lines.size() < static_cast<std::size_t>(tally::kEditCount)) {
        setup.lines.emplace_back();
    }
    for (int number = 1; number <= tally::kEditCount; ++number) {
        const std::size_t line = static_cast<std::size_t>(number - 1);
        if (ControlByte(control, 4 + line) == '1') {
            const std::string text = nextTyped < typed.size() ? typed[nextTyped++] : "";
            editor.SetEdit(number, text);
            setup.lines[line] = text;
        } else {
            setup.lines[line] = std::string(editor.Edit(number));
        }
    }
    const std::size_t errorsBeforeClose = reporter.errors.size();
    const bool closed = editor.BitBtn5Click();
    RequireHandlerOutcome("BitBtn5Click closing", closed, errorsBeforeClose, reporter);
    Require(closed && !editor.Panel2Visible(), "the paths panel closes and writes setup.txt");
    const std::string written = ScratchFolder::Instance().Read(tally::kSetupFile);
    Require(written == JoinReference(setup.lines, setup.endsWithBreak),
            "setup.txt keeps every byte but the typed fields and the line breaks' form", written);
}

void CheckIgnoreList(SettingsEditor& editor, RecordingReporter& reporter,
                     const std::string& control, const std::string& ignoreBytes) {
    const std::size_t errors = reporter.errors.size();
    const bool opened = editor.BitBtn4Click();
    RequireHandlerOutcome("BitBtn4Click opening", opened, errors, reporter);
    Require(opened == Readable(control, 3) && editor.Memo3Visible() == opened,
            "the ignore list opens exactly when ignore.txt can be read");
    if (!opened) return;
    const SplitText expected = SplitReference(ignoreBytes);
    RequireSameLines(editor.Memo3(), expected.lines, expected.endsWithBreak,
                     "the ignore list opens with the lines of ignore.txt");
    const bool closed = editor.BitBtn4Click();
    RequireHandlerOutcome("BitBtn4Click closing", closed, errors, reporter);
    Require(closed && !editor.Memo3Visible(), "the ignore list closes");
    Require(ScratchFolder::Instance().Read(tally::kIgnoreFile) ==
                JoinReference(expected.lines, expected.endsWithBreak),
            "the ignore list is written back by the writing rule");
}

void CheckWriteAndReload(SettingsEditor& editor, RecordingReporter& reporter,
                         const std::string& control) {
    for (std::size_t i = 10; i < control.size(); ++i) {
        const int box = static_cast<unsigned char>(control[i]) % 64;
        if (box == 0 || box == 61 || box == 62) continue;
        editor.SetChecked(box, !editor.Checked(box));
        if (box == tally::kSkillTableBox) editor.CheckBox10Click();
    }
    editor.ComboBox1Enter();
    editor.PickComboBox1(0);
    const std::size_t errors = reporter.errors.size();
    const std::size_t notices = reporter.notices.size();
    const bool written = editor.BitBtn1Click();
    RequireHandlerOutcome("BitBtn1Click", written, errors, reporter);
    if (editor.ComboBox1Text().empty()) {
        Require(reporter.notices.size() == notices + 1, "no sort field chosen gives one notice");
        return;
    }
    Require(written && editor.Gauge1() == tally::kGaugeMax, "the settings are written");
    // Boxes unticked now but ticked in an old skill.cfg come back when the file was not written.
    if (!editor.Checked(tally::kSkillTableBox)) return;

    RecordingReporter reloadReporter;
    SettingsEditor reloaded(reloadReporter);
    Require(reloaded.FormCreate(), "the files written read back");
    for (int box = 1; box <= tally::kLastColumnBox; ++box) {
        if (box == tally::kSkillTableBox || box == 61 || box == 62) continue;
        Require(reloaded.Checked(box) == editor.Checked(box), "a box read back is as written",
                std::to_string(box));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScratchFolder& scratch = ScratchFolder::Instance();
    scratch.Reset();
    const std::vector<std::string> parts = SplitParts(data, size, 2 + kFileCount);
    const std::string& control = parts[0];
    for (std::size_t i = 0; i < kFileCount; ++i) {
        scratch.Lay(kFiles[i], KindOf(ControlByte(control, i)), parts[1 + i]);
    }
    const std::vector<std::string> typed = SplitReference(parts[1 + kFileCount]).lines;

    const InWorkingDirectory inScratch;
    RecordingReporter reporter;
    SettingsEditor editor(reporter);
    const bool started = editor.FormCreate();
    RequireHandlerOutcome("FormCreate", started, 0, reporter);
    Require(started == (Readable(control, 0) && Readable(control, 1)),
            "start-up fails exactly when top.cfg or skill.cfg cannot be read");
    if (started) {
        RequireBoxesOf(editor, SplitReference(parts[1]).lines, SplitReference(parts[2]).lines,
                       "start-up ticks a box exactly when its line is its key");
    }
    Require(editor.Checked(tally::kSkillTableBox), "the skills-table switch starts ticked");

    CheckPathsPanel(editor, reporter, control, parts[3], typed);
    CheckIgnoreList(editor, reporter, control, parts[4]);
    if (started) CheckWriteAndReload(editor, reporter, control);
    scratch.RequireNothingOutside();
    return 0;
}
