/*
 * Builds the inputs a generator run reads and drives the form through start-up, a scan or a whole
 * run. The file helpers use relative names, so they work on whatever directory is current, which
 * the fixture makes a scratch one before it writes anything. Tests compose save text from line
 * groups and hand it over either as a file or through the form's memo. What the form reports
 * gathers in the shared reporter.
 */
#include "tests/support/run_fixture.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "common/text/line_list.h"
#include "generator/pages/page_list.h"

namespace tally::testing {

namespace fs = std::filesystem;

std::string Numbered(std::string prefix, long long number) {
    prefix += std::to_string(number);
    return prefix;
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void GeneratorTest::SetUp() {
    // Entering the scratch directory has to come first, because the writes below go to the current
    // directory. The assertion after it leaves SetUp early when none could be made, so no input
    // lands in the directory the tests were started from.
    scratch = std::make_unique<ScratchDirectory>();
    ASSERT_FALSE(scratch->Path().empty());

    PutSetup("1", "out/");
    fs::create_directory("out");
    PutColumns(AllColumns("STR"));
    PutSkills();
    Put("ignore.txt", "");
    Put("html.txt", "<html><body>\r\n<table>\r\n");
    Put("htmlpl.txt", "<html><body><table>\r\n");
    Put("accu.scp", "[ACCOUNT admin]\r\n");
    PutSave({});
    form = std::make_unique<GeneratorForm>(reporter);
}

void GeneratorTest::TearDown() {
    // The form is destroyed while its working directory still exists and is current; resetting
    // scratch leaves and removes it.
    form.reset();
    scratch.reset();
}

void GeneratorTest::Put(const std::string& name, std::string_view bytes) {
    {
        // The inner block closes the stream before the time is set, since a later flush would make
        // the file new again. Binary mode keeps CR LF as given.
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Written long ago, as a save the game server finished: a file changed a moment before it
    // is read makes the read wait to see that no writer goes on with it.
    std::error_code ignored;
    fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::hours(1), ignored);
}

std::string GeneratorTest::Get(const std::string& name) {
    // A file that can't be opened reads as an empty string, so Exists is needed to tell it from an
    // empty one.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool GeneratorTest::Exists(const std::string& name) { return fs::exists(name); }

std::set<std::string> GeneratorTest::Entries(const std::string& where) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(where)) {
        const std::string name = entry.path().filename().string();
        if (name != kPageListName && name != kPageLockName) names.insert(name);
    }
    return names;
}

void GeneratorTest::PutSetup(const std::string& autoFlag, const std::string& outputDir) {
    // The values go by position: autoFlag is the fourth line and outputDir the fifth.
    Put("setup.txt", CrLf({"accu.scp", "chars.scp", "html.txt", autoFlag, outputDir, "htmlpl.txt",
                           "free text"}));
}

std::vector<std::string> GeneratorTest::AllColumns(const std::string& sortKey) {
    std::vector<std::string> lines = {"STR",    "DEX",   "INT",  "KARMA",     "FAME",
                                      "DEATHS", "KILLS", "CHAR", "SKILL SUM", "SKILL GM"};
    lines.push_back(sortKey);
    lines.push_back("skill");
    return lines;
}

void GeneratorTest::PutColumns(const std::vector<std::string>& lines) {
    Put("top.cfg", CrLf(lines));
}

void GeneratorTest::PutSkills(const std::vector<std::pair<int, std::string>>& changes) {
    std::vector<std::string> lines;
    for (const SkillKey& skill : kSkillKeys) lines.emplace_back(skill.name);
    // The number is a zero-based place in kSkillKeys, from 0 to 49: {1, "x"} replaces the Anatomy
    // line. For a repeated number the last change wins.
    for (const auto& [skill, line] : changes) lines[static_cast<std::size_t>(skill)] = line;
    Put("skill.cfg", CrLf(lines));
}

void GeneratorTest::PutSave(const std::vector<std::string>& lines) {
    std::vector<std::string> whole = lines;
    whole.emplace_back("[EOF]");
    Put("chars.scp", CrLf(whole));
}

void GeneratorTest::Start() {
    // A failed assertion here returns from Start only; the test body goes on unless it checks for
    // the failure itself.
    ASSERT_TRUE(form->FormCreate()) << OnlyError();
    ASSERT_TRUE(reporter.errors.empty());
}

void GeneratorTest::TypeSave(const std::vector<std::string>& lines) {
    // Unlike PutSave, this adds no [EOF] line; a test that wants one passes it.
    form->Memo(Area::Memo3) = LineList::FromBytes(CrLf(lines));
    form->AreaEdited(Area::Memo3);
}

void GeneratorTest::Scan(const std::vector<std::string>& saveLines) {
    TypeSave(saveLines);
    form->LoadRunSettings();
    form->ReadCharacters();
}

bool GeneratorTest::Run() { return form->configure1Click(); }

std::string GeneratorTest::OnlyError() const {
    if (reporter.errors.size() != 1) {
        // With no error or several, the count comes back as text, such as "(0 errors)", so a
        // failed comparison shows it.
        return Numbered("(", reporter.errors.size()) + " errors)";
    }
    return reporter.errors.front();
}

std::vector<std::string> Section(const std::string& header, const std::string& name,
                                 const std::vector<std::string>& keyLines) {
    std::vector<std::string> lines = {header, "SERIAL=04001", "P=1,2,3", "NAME=" + name};
    lines.insert(lines.end(), keyLines.begin(), keyLines.end());
    return lines;
}

std::vector<std::string> Filler(std::size_t count) {
    return std::vector<std::string>(count, "COLOR=0");
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> groups) {
    std::vector<std::string> lines;
    for (const auto& group : groups) lines.insert(lines.end(), group.begin(), group.end());
    return lines;
}

std::vector<std::string> Ranked(const std::vector<std::string>& names) {
    std::vector<std::string> save;
    // Strength counts down from the number of names to 1: three names get 3, 2 and 1. Each section
    // takes 86 lines, five of its own and 81 of filler.
    int str = static_cast<int>(names.size());
    for (const std::string& name : names) {
        const auto section = Join({Section(kMan, name, {Numbered("STR=", str--)}), Filler(81)});
        save.insert(save.end(), section.begin(), section.end());
    }
    return save;
}

}  // namespace tally::testing
