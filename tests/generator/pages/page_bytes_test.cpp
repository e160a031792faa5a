// The exact bytes of the pages of a small run with every column and the skill pages on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/vocabulary.h"
#include "common/text/numbers.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

const std::string kCredit(GeneratorForm::kCredit);

// Whether the two templates end with a line break.
class PageBytes : public GeneratorTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The separator is set to a comma here so that the expected pages show that tenths follow the
    // setting.
    void SetUp() override {
        GeneratorTest::SetUp();
        SetDecimalSeparator(',');
        const std::string lineBreak = GetParam() ? "\r\n" : "";
        // The break inside the template is a lone LF, while the expected page has CR LF there, so
        // the run must rewrite the template's line breaks and not copy its bytes.
        Put("html.txt", "<html><body>\n<table border=1>" + lineBreak);
        Put("htmlpl.txt", "<html><body><table>" + lineBreak);
        PutColumns(AllColumns("SKILL SUM"));
        // Three skills shown; Healing read (lower case still counts) but not shown; others off.
        std::vector<std::string> skills(kSkillCount, "-");
        skills[0] = "Alchemy";
        skills[25] = "Magery";
        skills[27] = "Tactics";
        skills[17] = "healing";
        Put("skill.cfg", CrLf(skills));
        // The save lists Ann before Bob, but the pages rank Bob first. The number forms matter:
        // $1F is hexadecimal and prints as 31, and 0050 is decimal and prints as 50. Cid lacks
        // most keys, which must count as 0.
        PutSave(
            Join({Section(kWoman, "Ann",
                          {"STR=50", "DEX=40", "INT=30", "KARMA=-100", "FAME=200", "DEATHS=3",
                           "KILLS=7", "Magery=567", "Tactics=1000", "Healing=100"}),
                  Filler(81),
                  Section(kMan, "Bob",
                          {"STR=80", "DEX=$1F", "INT=0050", "KARMA=0", "FAME=0", "DEATHS=0",
                           "KILLS=12", "Magery=1000", "Tactics=1000", "Alchemy=5", "Fishing=300"}),
                  Filler(81), Section(kGhost, "Cid", {"STR=-12", "Magery=-5"}), Filler(3)}));
    }
    void TearDown() override {
        // The separator is set for the whole process, so it has to be put back or later tests
        // would print commas.
        SetDecimalSeparator('.');
        GeneratorTest::TearDown();
    }

    // The text a template gives, then the appended lines.
    static std::string Page(const std::string& templateText,
                            const std::vector<std::string>& appended) {
        // The break after the template is there for both parameters, because the first appended
        // line must start on a line of its own.
        std::string text = templateText + "\r\n";
        for (std::size_t i = 0; i < appended.size(); ++i) {
            text += appended[i];
            // The last line gets a break only if the template ended with one. For template T and
            // lines A and B the text is T, A, B with breaks between them, and the parameter
            // decides whether one follows B.
            if (i + 1 < appended.size() || GetParam()) text += "\r\n";
        }
        return text;
    }
};

TEST_P(PageBytes, MainPageListsEveryColumnInRankingOrder) {
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    // The last column counts the skills that reach 1000: Magery and Tactics for Bob give 2,
    // Tactics alone for Ann gives 1. Negative numbers, such as Cid's STR of -12 and sum of -5, are
    // printed with their sign.
    const std::string expected = Page(
        "<html><body>\r\n<table border=1>",
        {"<tr><td>NAME</td>", "<td>STR</td>", "<td>DEX</td>", "<td>INT</td>", "<td>KARMA</td>",
         "<td>FAME</td>", "<td>DEATHS</td>", "<td>KILLS</td>", "<td>CHAR</td>",
         "<td>SKILL SUM</td>", "<td>SKILL GM</td>", "</tr>",
         // Bob: 1000 + 1000 + 5 + 300 (Fishing is off, so not read) -> 2005
         "<tr><td><a href=\"Bob.html\">Bob</a></td>", "<td>80</td>", "<td>31</td>", "<td>50</td>",
         "<td>0</td>", "<td>0</td>", "<td>0</td>", "<td>12</td>", "<td>man</td>", "<td>2005</td>",
         "<td>2</td>", "</tr>",
         // Ann: 567 + 1000 + 100 (Healing is read though not shown) -> 1667
         "<tr><td><a href=\"Ann.html\">Ann</a></td>", "<td>50</td>", "<td>40</td>", "<td>30</td>",
         "<td>-100</td>", "<td>200</td>", "<td>3</td>", "<td>7</td>", "<td>woman</td>",
         "<td>1667</td>", "<td>1</td>", "</tr>", "<tr><td><a href=\"Cid.html\">Cid</a></td>",
         "<td>-12</td>", "<td>0</td>", "<td>0</td>", "<td>0</td>", "<td>0</td>", "<td>0</td>",
         "<td>0</td>", "<td>ghost</td>", "<td>-5</td>", "<td>0</td>", "</tr>",
         "</table><p>" + kCredit + "</p>", "</body></html>"});
    EXPECT_EQ(Get("out/TOP.html"), expected);
    // The text area and the file must agree byte for byte, including whether there is a final line
    // break.
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), expected);
}

TEST_P(PageBytes, CharacterPagesListTheShownSkillsInPoints) {
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    const std::string closing1 = "</table><p><a href=\"TOP.html\">all top</a></p>";
    const std::string closing2 = "<p>" + kCredit + "</p></body></html>";
    // Save values are tenths: 567 prints as 56,7, while 1000 prints as 100 with no decimal part.
    // Healing counts towards the sum but gets no row, because its lower case line does not show
    // it.
    EXPECT_EQ(
        Get("out/Ann.html"),
        Page("<html><body><table>",
             {"<tr><td>Alchemy </td><td>0</td></tr>", "<tr><td>Magery </td><td>56,7</td></tr>",
              "<tr><td>Tactics </td><td>100</td></tr>", closing1, closing2}));
    EXPECT_EQ(
        Get("out/Bob.html"),
        Page("<html><body><table>",
             {"<tr><td>Alchemy </td><td>0,5</td></tr>", "<tr><td>Magery </td><td>100</td></tr>",
              "<tr><td>Tactics </td><td>100</td></tr>", closing1, closing2}));
    // A value of -5 must give -0,5; plain integer division by ten would lose the sign along with
    // the whole part.
    const std::string cid =
        Page("<html><body><table>",
             {"<tr><td>Alchemy </td><td>0</td></tr>", "<tr><td>Magery </td><td>-0,5</td></tr>",
              "<tr><td>Tactics </td><td>0</td></tr>", closing1, closing2});
    EXPECT_EQ(Get("out/Cid.html"), cid);
    // The area shows the last page written, the lowest ranked.
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), cid);
    EXPECT_EQ(Entries("out"),
              (std::set<std::string>{"TOP.html", "Ann.html", "Bob.html", "Cid.html"}));
    // The run may leave nothing behind beside its input files and the output folder.
    EXPECT_EQ(Entries("."),
              (std::set<std::string>{"setup.txt", "top.cfg", "skill.cfg", "ignore.txt", "html.txt",
                                     "htmlpl.txt", "accu.scp", "chars.scp", "out"}));
}

TEST_P(PageBytes, APointSeparatorPrintsTenthsWithAPoint) {
    // This overrides the comma from SetUp before the form starts, so the same 567 must now print
    // as 56.7.
    SetDecimalSeparator('.');
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_NE(Get("out/Ann.html").find("<tr><td>Magery </td><td>56.7</td></tr>"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Templates, PageBytes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // GoogleTest puts this text into the test's name, so it must be
                             // unique for each value and may hold no blanks.
                             return info.param ? "EndingWithABreak" : "WithoutAFinalBreak";
                         });

}  // namespace
}  // namespace tally::testing
