// TOP.json: its text, the ranking it measures movement against, and what a run leaves in the
// output folder with it switched on and off.
#include "generator/pages/ranking_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/cp1251.h"
#include "common/system/system.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

// UTF-8 of one code point, written out here rather than taken from the codec under test.
std::string Utf8(char32_t point) {
    std::string out;
    if (point < 0x80) {
        // The casts of b to int loops and of the result to char matter little here: below 0x80
        // UTF-8 is the byte itself, so ASCII text compares unchanged.
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        // Two bytes hold eleven bits. U+0098 gives 0xC0 | 2 = C2 and 0x80 | 0x18 = 98, the pair
        // the table of cases below expects.
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        // Three bytes reach U+FFFF, which is enough for what 1251 can name. U+20AC splits into 2,
        // 2 and 0x2C, so it becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

TEST(JsonString, EscapesWhatJsonMustAndMapsEvery1251ByteLosslessly) {
    // The counter is an int because an unsigned char could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::string expected = "\"";
        if (b == '"') {
            expected += "\\\"";
        } else if (b == '\\') {
            expected += "\\\\";
        } else if (b < 0x20) {
            const char hex[] = "0123456789abcdef";
            expected += std::string("\\u00") + hex[b >> 4] + hex[b & 15];
        } else {
            // The cast starts from b, not from byte: where char is signed, bytes from 0x80 up are
            // negative in byte.
            expected += Utf8(Cp1251ToUnicode(static_cast<unsigned char>(b)));
        }
        expected += "\"";
        std::string json;
        // The length is given because byte is a single char with no terminator after it, and
        // because byte 0 would end a C string before it was looked at.
        AppendJsonString(json, std::string_view(&byte, 1));
        EXPECT_EQ(json, expected) << "byte " << b;
    }
    struct Case {
        std::string text;
        std::string json;
    };
    // These expectations are literal bytes. The loop above relies on Cp1251ToUnicode for its
    // answer, so a wrong entry in that mapping would pass there and shows only here.
    const Case cases[] = {
        {"", "\"\""},
        {"</script>", "\"</script>\""},
        {"a\r\nb\tc", "\"a\\u000d\\u000ab\\u0009c\""},
        {"\xC2\xE0\xF1\xFF", "\"\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F\""},  // Вася
        {"\x98", "\"\xC2\x98\""},      // the one byte 1251 leaves undefined, kept as U+0098
        {"\x88", "\"\xE2\x82\xAC\""},  // the euro sign
    };
    for (const Case& c : cases) {
        std::string json;
        AppendJsonString(json, c.text);
        EXPECT_EQ(json, c.json);
    }
}

TEST(JsonNumber, GivesThePageValuesWithAPoint) {
    // Whole values carry no decimal part and no exponent, and a fraction comes out in its short
    // form: 56.7, not the longer digits of the nearest double.
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {100, "100"}, {56.7, "56.7"}, {-0.5, "-0.5"}, {7005, "7005"}, {22299, "22299"}};
    for (const auto& [value, text] : cases) {
        std::string json;
        AppendJsonNumber(json, value);
        EXPECT_EQ(json, text);
    }
}

TEST(UtcTime, IsoToTheSecond) {
    EXPECT_EQ(UtcTimeText(0), "1970-01-01T00:00:00Z");
    // One nanosecond before the leap day of 2000: the fraction is cut off, not rounded up. The
    // 64-bit factor comes first because the product overflows a 32-bit int.
    EXPECT_EQ(UtcTimeText(std::int64_t{951782399} * 1000000000 + 999999999),
              "2000-02-28T23:59:59Z");
    // This is 86401 seconds after the case above, so 29 February has to be counted for it to land
    // on 1 March.
    EXPECT_EQ(UtcTimeText(std::int64_t{951868800} * 1000000000), "2000-03-01T00:00:00Z");
    EXPECT_EQ(UtcTimeText(std::int64_t{1798930698} * 1000000000), "2027-01-02T22:58:18Z");
}

// The days the kept rankings ran on and today, and which of them a run compares with.
struct ReferenceCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;  // stamp, local day
    std::int64_t today;
    // An index into kept, in the order given there; empty when no kept run is of a day before
    // today.
    std::optional<std::size_t> reference;
};

// Two steps decide: the latest day before today, then the highest stamp within it. With {5, 8},
// {9, 10}, {7, 9} and today 10, stamp 9 is out as today's own, day 9 beats day 8, and index 2 is
// left. Position in the list does not count: of stamps 5, 7, 6 on one day the middle one wins.
const ReferenceCase kReferenceCases[] = {
    {"none_kept", {}, 10, std::nullopt},
    {"only_today", {{5, 10}}, 10, std::nullopt},
    {"yesterday", {{5, 9}}, 10, 0},
    {"last_run_of_yesterday", {{5, 9}, {7, 9}, {6, 9}}, 10, 1},
    {"latest_earlier_day_not_the_latest_run", {{5, 8}, {9, 10}, {7, 9}}, 10, 2},
    {"a_gap_of_days", {{5, 3}, {6, 10}}, 10, 0},
    {"a_later_day_from_a_clock_put_back", {{9, 11}, {5, 9}}, 10, 1},
    {"later_run_today_keeps_yesterday", {{5, 9}, {8, 10}}, 10, 0},
};

class Reference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(Reference, IsTheLastRunOfTheLatestEarlierDay) {
    const ReferenceCase& c = GetParam();
    std::vector<KeptRanking> kept;
    std::vector<std::int64_t> days;
    for (const auto& [stamp, day] : c.kept) {
        // The two vectors run side by side, days[i] being the day of kept[i]. The time text and
        // the names stay empty, since the choice should rest on stamp and day alone.
        kept.push_back({stamp, "", {}});
        days.push_back(day);
    }
    EXPECT_EQ(ReferenceRanking(kept, days, c.today), c.reference);
}

INSTANTIATE_TEST_SUITE_P(Days, Reference, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RankHistory, ReadsBackWhatItWroteAndNothingThatIsNotOurs) {
    // Names that could be taken for the file's own syntax: a leading blank, a hash, nothing at
    // all, and one that reads like the line opening a run. The stamp -5 is five nanoseconds before
    // 1970, so its time text has to be rounded down to 23:59:59 and not towards zero.
    const std::vector<KeptRanking> rankings = {
        {-5, "1969-12-31T23:59:59Z", {" lead blank", "#hash", ""}},
        {1798930698514887526, "2027-01-02T22:58:18Z", {"\xC2\xE0\xF1\xFF", "run 1 x"}},
    };
    const std::vector<KeptRanking> back = ParseRankHistory(RankHistoryBytes(rankings));
    // Fatal, because the loop below indexes back up to 1.
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].stamp, rankings[i].stamp);
        EXPECT_EQ(back[i].generated, rankings[i].generated);
        EXPECT_EQ(back[i].names, rankings[i].names);
    }
    for (const char* bytes :
         {"", "Ann\r\n", "# Ranks\r\nrun 1 x\r\n", "x\r\nrun 1 x\r\n  Ann\r\n"}) {
        EXPECT_TRUE(ParseRankHistory(bytes).empty()) << bytes;
    }
    const std::string heading(kRankHistoryHeading);
    EXPECT_TRUE(ParseRankHistory(heading + "\r\nrun x y\r\n").empty());
    EXPECT_TRUE(ParseRankHistory(heading + "\r\nrun 0 yesterday\r\n").empty());
    // The time text has to agree with the stamp. Stamp 0 is 00:00:00, so a text one second later
    // voids the run, while the next line's matching text is accepted even with no names under it.
    EXPECT_TRUE(ParseRankHistory(heading + "\r\nrun 0 1970-01-01T00:00:01Z\r\n").empty());
    EXPECT_EQ(ParseRankHistory(heading + "\r\nrun 0 1970-01-01T00:00:00Z\r\n").size(), 1u);
    // A name needs a run line before it to belong to.
    EXPECT_TRUE(ParseRankHistory(heading + "\r\n  Ann\r\n").empty());
}

// Runs the generator over saves made from a list of names, under a clock the test moves by hand.
// Since movement depends on the local day, the clock is brought near midday first, and a test then
// steps it by a minute or a day between calls of RunWith.
class RankingData : public GeneratorTest {
  protected:
    void SetUp() override {
        GeneratorTest::SetUp();
        Put("extras.cfg", "json=on\r\n");
        system::UseTestClock(nullptr);
        // Has to follow UseTestClock, as it moves that clock forward.
        ToMidday();
    }
    void TearDown() override {
        // The clock is switched through free functions and not held by the fixture, so it is given
        // back here before the next test.
        system::UseSystemClock();
        GeneratorTest::TearDown();
    }
    // The names are given in rank order, first place first. A new form is made for each run, so
    // what one run knows of the last has to come from the files in the folder.
    bool RunWith(const std::vector<std::string>& names) {
        PutSave(Ranked(names));
        form = std::make_unique<GeneratorForm>(reporter);
        Start();
        return Run();
    }
    static void NextDay() { system::AdvanceTestClock(std::chrono::hours(24)); }
    // Towards the middle of the local day, so that a minute later is the same day and a day later
    // the next, whatever the hour the test runs at and across a change of summer time.
    static void ToMidday() {
        const std::int64_t tenHours = std::chrono::nanoseconds(std::chrono::hours(10)).count();
        for (int hour = 0; hour < 24; ++hour) {
            const std::int64_t now = system::Now();
            const std::int64_t day = system::LocalDay(now);
            // Ten hours either side must be the same local day, which holds from about 10:00 to
            // 14:00. Started at 20:30, the clock moves on fourteen times, to 10:30 of the next
            // day. The wide margin absorbs the hour that a change of summer time adds or takes.
            if (system::LocalDay(now - tenHours) == day &&
                system::LocalDay(now + tenHours) == day) {
                return;
            }
            system::AdvanceTestClock(std::chrono::hours(1));
        }
    }
    // "name": was, for every character of TOP.json, read by its fixed layout.
    static std::map<std::string, std::string> Movement() {
        std::map<std::string, std::string> was;
        const std::string json = Get("out/TOP.json");
        for (std::size_t at = json.find("{\"rank\": "); at != std::string::npos;
             at = json.find("{\"rank\": ", at + 1)) {
            // The 9 and the 7 below are the lengths of the searched keys with their punctuation,
            // so any change to the spacing of TOP.json has to be followed here.
            const std::size_t name = json.find("\"name\": \"", at) + 9;
            const std::size_t former = json.find("\"was\": ", at) + 7;
            // The value is the last in its object, so it ends at the closing brace; it stays text,
            // and null reads as "null". A name is cut at its first quote, so it must hold none. Of
            // two entries with one name the later is kept.
            was[json.substr(name, json.find('"', name) - name)] =
                json.substr(former, json.find('}', former) - former);
        }
        return was;
    }
};

TEST_F(RankingData, NullsWhereThereIsNothingToSay) {
    Put("setup.txt", CrLf({"accu.scp", "chars.scp", "html.txt", "1", "out/", "htmlpl.txt"}));
    std::vector<std::string> columns(12, "-");
    columns[0] = "STR";
    columns[10] = "str";  // no column: the table stays in save-file order
    columns[11] = "skill";
    PutColumns(columns);
    // A dash leaves a place unused: with nothing else in the file, both the list of skills and
    // each character's skills come out empty.
    Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
    ASSERT_TRUE(RunWith({"Ann", "a/b"})) << OnlyError();
    const std::string json = Get("out/TOP.json");
    EXPECT_NE(json.find("\"title\": null, \"sortKey\": null,\n \"columns\": [\"STR\"],\n"
                        " \"skills\": [],\n \"reference\": null,"),
              std::string::npos)
        << json;
    // A slash cannot stand in a file name, so the second character has no page, yet keeps its rank
    // and values.
    EXPECT_NE(json.find("{\"rank\": 1, \"name\": \"Ann\", \"page\": \"Ann.html\", \"values\": "
                        "{\"STR\": 2}, \"skills\": {}, \"was\": null},\n  {\"rank\": 2, \"name\": "
                        "\"a/b\", \"page\": null, \"values\": {\"STR\": 1}, \"skills\": {}, "
                        "\"was\": null}"),
              std::string::npos)
        << json;
}

TEST_F(RankingData, MovesAgainstTheLastRunOfTheDayBefore) {
    ASSERT_TRUE(RunWith({"Ann", "Bob", "Cid"})) << OnlyError();
    EXPECT_EQ(Movement(), (std::map<std::string, std::string>{
                              {"Ann", "null"}, {"Bob", "null"}, {"Cid", "null"}}));
    EXPECT_NE(Get("out/TOP.json").find("\"reference\": null"), std::string::npos);
    const std::string first = Get("out/TOP.json");
    // The 14 skips the key and its opening quote, and 20 is the length of a time such as
    // 1970-01-01T00:00:00Z.
    const std::string firstGenerated = first.substr(first.find("\"generated\": \"") + 14, 20);

    NextDay();
    ASSERT_TRUE(RunWith({"Bob", "Ann", "Dee"})) << OnlyError();
    EXPECT_EQ(Movement(),
              (std::map<std::string, std::string>{{"Ann", "1"}, {"Bob", "2"}, {"Dee", "null"}}));
    EXPECT_NE(Get("out/TOP.json").find("\"reference\": \"" + firstGenerated + "\""),
              std::string::npos);

    // Later the same day: still measured against the day before, not against the run just done.
    system::AdvanceTestClock(std::chrono::minutes(1));
    ASSERT_TRUE(RunWith({"Dee", "Bob", "Ann"})) << OnlyError();
    // Measured against the run just done, Ann would have 2, Bob 1 and Dee 3.
    EXPECT_EQ(Movement(),
              (std::map<std::string, std::string>{{"Ann", "1"}, {"Bob", "2"}, {"Dee", "null"}}));

    NextDay();
    ASSERT_TRUE(RunWith({"Ann", "Dee"})) << OnlyError();
    // The last run of the day before had Dee, Bob, Ann, hence 1 and 3. Its first run would have
    // given Ann 2 and Dee 3.
    EXPECT_EQ(Movement(), (std::map<std::string, std::string>{{"Ann", "3"}, {"Dee", "1"}}));
    EXPECT_TRUE(reporter.warnings.empty());
}

TEST_F(RankingData, WasIsTheRankTopHtmlGaveWhereANameStoodTwice) {
    ASSERT_TRUE(RunWith({"Ann", "Ann", "Bob"})) << OnlyError();
    NextDay();
    ASSERT_TRUE(RunWith({"Ann", "Ann", "Bob"})) << OnlyError();
    // Both places of the doubled name count, so Bob was third, while Ann is given the better of
    // her two.
    EXPECT_EQ(Movement(), (std::map<std::string, std::string>{{"Ann", "1"}, {"Bob", "3"}}));
}

TEST_F(RankingData, NoPageWhereTopHtmlLinksNone) {
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    // A page of that name which the generator did not write: it is not overwritten for the
    // character, so neither TOP.html nor TOP.json may point to it.
    Put("out/rules.html", "mine");
    ASSERT_TRUE(RunWith({"Ann", "rules"})) << OnlyError();
    EXPECT_EQ(Get("out/TOP.html").find("href=\"rules.html\""), std::string::npos);
    EXPECT_NE(Get("out/TOP.json").find("\"name\": \"rules\", \"page\": null,"), std::string::npos)
        << Get("out/TOP.json");
}

TEST_F(RankingData, SwitchedOffItsFilesGoAndTheOperatorsStay) {
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_EQ(Entries("out"),
              (std::set<std::string>{"TOP.html", "Ann.html", "TOP.json", ".tallyhall-ranks"}));
    Put("extras.cfg", "# json=on\r\n");
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    // A commented-out switch counts as off. The kept rankings go along with TOP.json, so none is
    // left in the folder to compare with.
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html"}));

    // The operator's own TOP.json is neither replaced nor removed.
    Put("out/TOP.json", "{\"mine\": true}");
    Put("extras.cfg", "json=on\r\n");
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_EQ(Get("out/TOP.json"), "{\"mine\": true}");
    // Exactly one warning over the runs so far: the earlier ones, which met only the generator's
    // own files, added none.
    EXPECT_EQ(reporter.warnings,
              std::vector<std::string>{"out/TOP.json is not Tallyhall's: it is left as it is, "
                                       "and no TOP.json is written."});
    Put("extras.cfg", "");
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_EQ(Get("out/TOP.json"), "{\"mine\": true}");
}

#ifndef _WIN32
TEST_F(RankingData, ALinkOfTheOperatorsThatLeadsNowhereStays) {
    Put("extras.cfg", "");
    // Run with the switch off so that no TOP.json exists yet; creating the link over an existing
    // file would throw.
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    std::filesystem::create_symlink("../later.json", "out/TOP.json");
    Put("extras.cfg", "json=on\r\n");
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    // is_symlink looks at the link itself. A check that follows it would find no file, and writing
    // through it would create later.json outside the output folder.
    EXPECT_TRUE(std::filesystem::is_symlink("out/TOP.json"));
    EXPECT_EQ(reporter.warnings,
              std::vector<std::string>{"out/TOP.json is not Tallyhall's: it is left as it is, "
                                       "and no TOP.json is written."});
    Put("extras.cfg", "");
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_TRUE(std::filesystem::is_symlink("out/TOP.json"));
}
#endif

TEST_F(RankingData, SwitchedOffTheOutputFolderIsTheRunOfOldByteForByte) {
    const auto folder = [] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator("out")) {
            // Hidden files are listed too, and the map makes the comparison independent of the
            // order the directory is read in.
            files[entry.path().filename().string()] = Get(entry.path().string());
        }
        return files;
    };
    const std::vector<std::string> names = {"Ann", "\xC2\xE0\xF1\xFF", "a<b>&\"c"};
    // SetUp wrote this file with the switch on; the run without it is the yardstick for the four
    // texts below.
    std::filesystem::remove("extras.cfg");
    ASSERT_TRUE(RunWith(names)) << OnlyError();
    const auto without = folder();
    for (const char* extras : {"", "\r\n", "# nothing on\r\n", "json=off\r\n"}) {
        // Starts from an empty folder each time, so that pages left by the run before cannot stand
        // in for ones this run failed to write.
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
        Put("extras.cfg", extras);
        ASSERT_TRUE(RunWith(names)) << OnlyError();
        EXPECT_EQ(folder(), without) << "extras.cfg: " << extras;
    }
}

}  // namespace
}  // namespace tally::testing
