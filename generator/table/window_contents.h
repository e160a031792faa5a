#pragma once

namespace tally {

// What each text area and label of the generator's window holds, in one place. The names are the
// window's own; the core keeps their contents (GeneratorForm::Memo, GeneratorForm::Label) and
// every window system shows them.

// The text areas. Memo1 to Memo5 are shown and editable; Memo6 to Memo8 are never shown.
enum class Area {
    Memo1 = 1,  // the settings text: setup.txt as loaded, with what the operator typed; a run
                // takes the output folder from its line 4
    Memo2,      // the account save file named by Label2, shown only; no run reads it
    Memo3,      // the character save file named by Label3: the input of every run
    Memo4,      // the main template named by Label4; during and after a run, the main page
    Memo5,      // the character template named by Label6; after a run, the last character page
    Memo6,      // top.cfg as the last run loaded it
    Memo7,      // skill.cfg as the last run loaded it
    Memo8,      // ignore.txt as the last run loaded it: the ignore list
};

// The labels. Label1 is the fixed caption "Файл настроек:" over Memo1; the others show a line of
// setup.txt as start-up took it (Label2 and Label3 also as "reload all" takes them), and runs and
// commands take their paths from these captions, not from Memo1.
inline constexpr int kAccountSavePathLabel = 2;        // line 0: the account save file
inline constexpr int kCharacterSavePathLabel = 3;      // line 1: the character save file
inline constexpr int kMainTemplatePathLabel = 4;       // line 2: the main template
inline constexpr int kAutoFlagLabel = 5;               // line 3: "0" ranks once and closes
inline constexpr int kCharacterTemplatePathLabel = 6;  // line 5: the character template
inline constexpr int kFreeTextLabel = 7;               // line 6: shown only

}  // namespace tally
