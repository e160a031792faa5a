#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator/core/form.h"
#include "tests/support/gtest_extra.h"
#include "tests/support/scratch_directory.h"

namespace tally::testing {

// prefix followed by the decimal digits of number.
std::string Numbered(std::string prefix, long long number);

// Every line followed by CR LF, as a list built line by line is written.
std::string CrLf(const std::vector<std::string>& lines);

// A fresh working directory holding a complete, valid set of inputs, and a generator form started
// in it. Tests change the files they are about, then call Start() (start-up) and run.
//
// The defaults: setup.txt names chars.scp, html.txt, AutoFlag "1", OutputDir "out/" and
// htmlpl.txt; top.cfg shows every column, sorts by STR and has the skill pages on; skill.cfg
// shows every skill; ignore.txt is empty; the save file holds no section but its [EOF].
class GeneratorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Files of the working directory.
    static void Put(const std::string& name, std::string_view bytes);
    static std::string Get(const std::string& name);
    static bool Exists(const std::string& name);
    // The names in a directory of the working directory, "." for itself, but for the list of pages
    // and its lock (page_list.h), which the tests of that list look at by name.
    static std::set<std::string> Entries(const std::string& directory);

    // setup.txt with these seven values.
    static void PutSetup(const std::string& autoFlag, const std::string& outputDir);
    // top.cfg: the ten column lines, the sort line and the skill-pages line, each with CR LF.
    static void PutColumns(const std::vector<std::string>& lines);
    static std::vector<std::string> AllColumns(const std::string& sortKey);
    // skill.cfg: every skill shown, then the given lines changed.
    static void PutSkills(const std::vector<std::pair<int, std::string>>& changes = {});
    // The save file text, lines joined by CR LF, into chars.scp, with the [EOF] line the game
    // server ends a finished save with.
    static void PutSave(const std::vector<std::string>& lines);

    // Start-up; fails the test when it reports an error.
    void Start();
    // The save file text, taken as if the operator had typed it into Memo3.
    void TypeSave(const std::vector<std::string>& lines);
    // The opening step and the scan alone, so the rows can be looked at before pages clear them.
    void Scan(const std::vector<std::string>& saveLines);
    // A whole run through the menu command; returns whether it completed.
    bool Run();

    const CharacterRecord& Row(int index) { return form->Table()[static_cast<std::size_t>(index)]; }
    std::string OnlyError() const;

    std::unique_ptr<ScratchDirectory> scratch;
    RecordingReporter reporter;
    std::unique_ptr<GeneratorForm> form;
};

// Lines of one accepted section: the header, then SERIAL, P and NAME (so the name stands on the
// line the ignore test reads), then the given key lines.
std::vector<std::string> Section(const std::string& header, const std::string& name,
                                 const std::vector<std::string>& keyLines = {});
// count lines that are no key line of anything.
std::vector<std::string> Filler(std::size_t count);
// Joins line groups.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> groups);
// Men ranked by STR in the order given, far enough apart not to share windows.
std::vector<std::string> Ranked(const std::vector<std::string>& names);

// The 50 skills as the save file and the pages spell them, in their order, each with the longest
// tail its key line may carry; written out here so that the vocabulary is checked, not reused.
struct SkillKey {
    const char* name;
    std::size_t longestTail;
};
inline constexpr SkillKey kSkillKeys[50] = {
    {"Alchemy", 12},         {"Anatomy", 12},      {"AnimalLore", 15},      {"ItemID", 15},
    {"ArmsLore", 15},        {"Parrying", 15},     {"Begging", 15},         {"Blacksmithing", 18},
    {"Bowcraft", 18},        {"Peacemaking", 18},  {"Camping", 18},         {"Carpentry", 18},
    {"Cartography", 18},     {"Cooking", 18},      {"DetectingHidden", 20}, {"Enticement", 20},
    {"EvaluatingIntel", 20}, {"Healing", 20},      {"Fishing", 20},         {"Forensics", 20},
    {"Herding", 20},         {"Hiding", 20},       {"Provocation", 20},     {"Inscription", 20},
    {"LockPicking", 20},     {"Magery", 20},       {"MagicResistance", 20}, {"Tactics", 20},
    {"Snooping", 20},        {"Musicianship", 20}, {"Poisoning", 20},       {"Archery", 20},
    {"SpiritSpeak", 20},     {"Stealing", 20},     {"Tailoring", 20},       {"Taming", 20},
    {"TasteID", 20},         {"Tinkering", 20},    {"Tracking", 20},        {"Veterinary", 20},
    {"Swordsmanship", 20},   {"Macefighting", 20}, {"Fencing", 20},         {"Wrestling", 20},
    {"Lumberjacking", 20},   {"Mining", 20},       {"Meditation", 20},      {"Stealth", 20},
    {"RemoveTrap", 20},      {"Necromancy", 20},
};

inline constexpr const char* kMan = "[WORLDCHAR c_man]";
inline constexpr const char* kWoman = "[WORLDCHAR c_woman]";
inline constexpr const char* kGhost = "[WORLDCHAR c_ghost_man]";

}  // namespace tally::testing
