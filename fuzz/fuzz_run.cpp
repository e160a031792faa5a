// A whole generator run over a working directory: start-up, then two runs, the first by the timer
// when the automatic switch is on.
//
// Input: parts separated by the byte 0x1E, written as the files of a scratch working directory:
//   0 control: byte i for the seven files below makes file i missing ("1"), a directory ("2"), a
//     FIFO ("3") or a link to a file beside it ("4"); byte 7 picks the output directory: "1" the
//     working directory itself, "2" "out" without its separator (pages become outTOP.html...), "3"
//     a folder that does not exist, anything else "out/"; byte 8 is where the second run splits
//     the scan of the character save file, in 255ths of its size (the middle without it); byte 9
//     odd has the second run's pages compared by two threads racing the run, else by one that
//     compares every page before the run writes any; byte 10 "1" leaves the character save as
//     it stands, anything else ends it with an [EOF] line, as a whole save ends;
//   1 the lines of setup.txt from line 3 on, except line 4: the automatic switch, then the free
//     text and whatever follows it;
//   2 top.cfg, 3 skill.cfg, 4 ignore.txt, 5 html.txt, 6 htmlpl.txt, 7 the account save file,
//   8 the character save file.
// The paths in setup.txt are names of ours, so nothing the run writes can lead out of the scratch
// folder except through the program's own rules for page names. Properties:
// - no crash, no undefined behaviour, no leak of memory or time (libFuzzer's limits): a FIFO in
//   the place of a file fails at once instead of waiting for a writer;
// - each handler that fails shows exactly one error, one of the programs' messages, and a
//   completed one shows none;
// - a completed run leaves TOP.html as the main area shows it;
// - no file is left but the inputs and pages: TOP.html and <name>.html in the output directory
//   (no temporary file, nothing beside the working directory);
// - every warning is one of the generator's (a character without a page, characters left out,
//   former pages kept, a settings file in UTF-8);
// - a second run gives the same outcome, pages and warnings (the UTF-8 ones too, as each run
//   loads the settings anew): a run leaves no state behind, a scan split in two parts read at
//   once gives what one scan gives (the first run's), and pages compared ahead of the run on
//   other threads end as pages compared in turn.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/settings_files.h"
#include "common/system/system.h"
#include "fuzz/support.h"
#include "generator/core/form.h"
#include "generator/pages/page_list.h"
#include "generator/pages/page_lookahead.h"

namespace {

using namespace tally::fuzz;

constexpr const char* kInputFiles[] = {
    tally::kColumnFile, tally::kSkillFile, tally::kIgnoreFile, "html.txt",
    "htmlpl.txt",       "accounts.scp",    "chars.scp",
};
constexpr std::size_t kInputCount = sizeof kInputFiles / sizeof kInputFiles[0];

std::string OutputDirFor(char choice) {
    switch (choice) {
        case '1':
            return "";
        case '2':
            return "out";
        case '3':
            return "missing/";
        default:
            return "out/";
    }
}

// setup.txt with our names in the path lines and the input's own text in the others.
std::string SetupText(const std::string& part, const std::string& outputDir) {
    const std::size_t firstBreak = part.find_first_of("\r\n");
    const std::string autoFlag = part.substr(0, firstBreak);
    std::string rest;
    if (firstBreak != std::string::npos) {
        std::size_t next = firstBreak + 1;
        if (part[firstBreak] == '\r' && next < part.size() && part[next] == '\n') ++next;
        rest = part.substr(next);
    }
    return "accounts.scp\r\nchars.scp\r\nhtml.txt\r\n" + autoFlag + "\r\n" + outputDir +
           "\r\nhtmlpl.txt\r\n" + rest;
}

// A file the run may leave: one of its pages, OutputDir + "TOP.html" or OutputDir + name +
// ".html", the name without a separator.
bool IsPage(const std::string& name, const std::string& outputDir) {
    constexpr std::string_view kPageEnd = ".html";
    if (name.size() < outputDir.size() + kPageEnd.size()) return false;
    if (name.compare(0, outputDir.size(), outputDir) != 0) return false;
    if (name.compare(name.size() - kPageEnd.size(), kPageEnd.size(), kPageEnd) != 0) return false;
    return name.find('/', outputDir.size()) == std::string::npos;
}

struct RunOutcome {
    bool completed = false;
    std::string error;
    std::map<std::string, std::string> pages;
};

// One run: by the timer's tick when the automatic switch is on and the timer still armed, as a
// scheduled start runs, else by the menu command.
RunOutcome Run(tally::GeneratorForm& form, RecordingReporter& reporter,
               const std::map<std::string, std::string>& inputs, const std::string& outputDir) {
    const std::size_t errors = reporter.errors.size();
    RunOutcome outcome;
    if (form.TimerArmed() && form.Label(tally::kAutoFlagLabel) == "0") {
        outcome.completed = form.Timer1Timer();
        RequireHandlerOutcome("Timer1Timer", outcome.completed, errors, reporter);
        Require(form.CloseRequested() == outcome.completed && !form.TimerArmed(),
                "the automatic run closes the window exactly when it completes");
    } else {
        outcome.completed = form.configure1Click();
        RequireHandlerOutcome("configure1Click", outcome.completed, errors, reporter);
    }
    if (!outcome.completed) outcome.error = reporter.errors.back();

    const std::string listName = outputDir + std::string(tally::kPageListName);
    const std::string lockName = outputDir + std::string(tally::kPageLockName);
    std::optional<std::string> list;
    for (const auto& [name, bytes] : ScratchFolder::Instance().Entries()) {
        const auto input = inputs.find(name);
        if (input != inputs.end()) {
            Require(input->second == bytes, "a run changes no input file", name);
            continue;
        }
        if (name == listName) {
            list = bytes;
            continue;
        }
        if (name == lockName) continue;
        Require(IsPage(name, outputDir), "a run leaves no file but its pages and their list", name);
        outcome.pages[name] = bytes;
    }
    ScratchFolder::Instance().RequireNothingOutside();
    if (outcome.completed) {
        // The folder starts empty, so after a completed run the list names exactly the character
        // pages it holds, each once, in byte order. Its names are the characters' bytes, which
        // the system layer turns into names on disk (UTF-8 on Linux).
        const std::size_t characterPages =
            outcome.pages.size() - outcome.pages.count(outputDir + "TOP.html");
        if (characterPages != 0 || list) {
            const std::string heading = std::string(tally::kPageListHeading) + "\r\n";
            Require(list && list->starts_with(heading), "a completed run lists its pages",
                    list.value_or("(none)"));
            std::vector<std::string> entries;
            for (std::size_t at = heading.size(); at < list->size();) {
                const std::size_t end = list->find("\r\n", at);
                Require(end != std::string::npos, "each entry of the list ends its line", *list);
                entries.push_back(list->substr(at, end - at));
                at = end + 2;
            }
            Require(std::is_sorted(entries.begin(), entries.end()) &&
                        std::adjacent_find(entries.begin(), entries.end()) == entries.end(),
                    "the list is in byte order, each page once", *list);
            Require(entries.size() == characterPages, "the list names every page of the run",
                    *list);
            for (const std::string& entry : entries) {
                Require(tally::system::StampOf(outputDir + entry).has_value(),
                        "each listed page is in the folder", entry);
            }
        }
        const auto top = outcome.pages.find(outputDir + "TOP.html");
        Require(top != outcome.pages.end(), "a completed run writes TOP.html");
        Require(top->second == form.Memo(tally::Area::Memo4).Bytes(),
                "TOP.html is the main area as shown");
    }
    return outcome;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "[" + line + "]";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScratchFolder& scratch = ScratchFolder::Instance();
    scratch.Reset();
    const std::vector<std::string> parts = SplitParts(data, size, 2 + kInputCount);
    const std::string& control = parts[0];
    const std::string outputDir = OutputDirFor(control.size() > kInputCount ? control[7] : '0');

    scratch.Write(tally::kSetupFile, SetupText(parts[1], outputDir));
    scratch.MakeDirectory("out");
    const bool wholeSave = !(control.size() > 10 && control[10] == '1');
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const bool save = i + 1 == kInputCount;
        const std::string bytes = save && wholeSave ? parts[2 + i] + "\r\n[EOF]\r\n" : parts[2 + i];
        scratch.Lay(kInputFiles[i], KindOf(i < control.size() ? control[i] : '0'), bytes);
    }
    const std::map<std::string, std::string> inputs = scratch.Entries();

    const InWorkingDirectory inScratch;
    RecordingReporter reporter;
    tally::GeneratorForm form(reporter);
    const bool started = form.FormCreate();
    RequireHandlerOutcome("FormCreate", started, 0, reporter);
    // What start-up warned of (a file in UTF-8) is start-up's; the runs are compared below.
    RequireKnownWarnings(reporter);
    reporter.warnings.clear();

    form.SplitScansAt(static_cast<std::size_t>(-1));
    tally::PageLookahead::SetThreadsForTesting(0);
    const RunOutcome first = Run(form, reporter, inputs, outputDir);
    const std::vector<std::string> firstWarnings = reporter.warnings;
    reporter.warnings.clear();
    const std::size_t saveSize = parts[2 + kInputCount - 1].size();
    const std::size_t share = control.size() > 8 ? static_cast<unsigned char>(control[8]) : 128;
    form.SplitScansAt(saveSize * share / 255);
    const bool racing = control.size() > 9 && (static_cast<unsigned char>(control[9]) & 1) != 0;
    tally::PageLookahead::SetThreadsForTesting(racing ? 2 : 1, !racing);
    const RunOutcome second = Run(form, reporter, inputs, outputDir);
    Require(second.completed == first.completed && second.error == first.error,
            "a second run ends as the first", first.error + " / " + second.error);
    Require(second.pages == first.pages, "a second run writes the same pages");
    Require(reporter.warnings == firstWarnings, "a second run warns as the first",
            Joined(firstWarnings) + " / " + Joined(reporter.warnings));
    RequireKnownWarnings(reporter);
    return 0;
}
