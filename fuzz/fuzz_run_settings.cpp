// The generator's reading of the run settings: top.cfg, skill.cfg, ignore.txt and the main
// template, as the opening step of a run takes them.
//
// Input: parts separated by the byte 0x1E: a control part, then top.cfg, skill.cfg, ignore.txt
// and html.txt. Control byte i, for those four files in that order, makes the file missing ("1"),
// a directory ("2"), a FIFO ("3") or a link to a file holding the part ("4"); anything else
// writes the part as the file. Properties:
// - the step fails exactly at the first file that cannot be read, with "Cannot open file <name>",
//   and having taken the files before it;
// - the switches are lines 0 to 11 of top.cfg and 0 to 49 of skill.cfg, missing lines empty;
// - the hidden areas hold the three files' lines and Memo4 the template's, and no row is taken.
#include <string>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "fuzz/support.h"
#include "generator/core/form.h"

namespace {

using namespace tally::fuzz;
using tally::Area;

struct InputFile {
    const char* name;
    Area area;
};
constexpr InputFile kFiles[] = {
    {tally::kColumnFile, Area::Memo6},
    {tally::kSkillFile, Area::Memo7},
    {tally::kIgnoreFile, Area::Memo8},
    {"html.txt", Area::Memo4},
};
constexpr std::size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScratchFolder& scratch = ScratchFolder::Instance();
    scratch.Reset();
    const std::vector<std::string> parts = SplitParts(data, size, 1 + kFileCount);
    const std::string& control = parts[0];

    // The setup text names files of ours; the save files and character template stay empty.
    scratch.Write(tally::kSetupFile,
                  "accounts.scp\r\nchars.scp\r\nhtml.txt\r\n1\r\nout/\r\nhtmlpl.txt\r\n");
    for (const char* empty : {"accounts.scp", "chars.scp", "htmlpl.txt"}) scratch.Write(empty, "");
    std::size_t firstUnreadable = kFileCount;
    for (std::size_t i = 0; i < kFileCount; ++i) {
        const FileKind kind = KindOf(i < control.size() ? control[i] : '0');
        scratch.Lay(kFiles[i].name, kind, parts[1 + i]);
        if (!IsReadable(kind) && firstUnreadable == kFileCount) firstUnreadable = i;
    }

    const InWorkingDirectory inScratch;
    RecordingReporter reporter;
    tally::GeneratorForm form(reporter);
    const bool started = form.FormCreate();
    RequireHandlerOutcome("FormCreate", started, 0, reporter);

    std::string failure;
    bool thrown = false;
    try {
        form.LoadRunSettings();
    } catch (const tally::Failure& caught) {
        thrown = true;
        failure = caught.Message();
    }
    if (firstUnreadable < kFileCount) {
        Require(thrown, "a run's settings fail on an unreadable file",
                kFiles[firstUnreadable].name);
        Require(failure == std::string("Cannot open file ") + kFiles[firstUnreadable].name,
                "the failure names the first unreadable file", failure);
    } else {
        Require(!thrown, "readable run settings load", failure);
        Require(form.LastRow() == -1, "loading the run settings takes no row");
    }

    for (std::size_t i = 0; i < firstUnreadable; ++i) {
        const SplitText expected = SplitReference(parts[1 + i]);
        RequireSameLines(form.Memo(kFiles[i].area), expected.lines, expected.endsWithBreak,
                         std::string("the area holds the lines of ") + kFiles[i].name);
        if (i == 0) {
            for (std::size_t line = 0; line < form.ColumnSwitches().size(); ++line) {
                Require(form.ColumnSwitches()[line] == LineOf(expected.lines, line),
                        "a column switch is its line of top.cfg", std::to_string(line));
            }
        } else if (i == 1) {
            for (std::size_t line = 0; line < form.SkillSwitches().size(); ++line) {
                Require(form.SkillSwitches()[line] == LineOf(expected.lines, line),
                        "a skill switch is its line of skill.cfg", std::to_string(line));
            }
        }
    }
    return 0;
}
