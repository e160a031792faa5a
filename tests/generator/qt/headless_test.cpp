// The built program without a display: what a scheduled run sees of it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <set>
#include <string>
#include <vector>

namespace {

struct Outcome {
    // Stays -1 when the program did not end normally, which none of the expected codes 0, 1 and 2
    // can be mistaken for.
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

// Each test gets a temporary directory with a complete set of input files, spoils what it wants to
// see fail, and starts the real program there as a child process. The results are read from its
// exit code, its two output streams and the files it leaves.
class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(QDir(directory_.path()).mkdir("out"));
        PutDefaults();
    }
    // Rewrites each input file, so it also undoes what an earlier case changed or removed. It
    // leaves the contents of out alone.
    void PutDefaults() {
        PutSetup("0");
        Put("top.cfg", Lines({"STR", "DEX", "INT", "KARMA", "FAME", "DEATHS", "KILLS", "CHAR",
                              "SKILL SUM", "SKILL GM", "STR", "skill"}));
        Put("skill.cfg", Lines(std::vector<std::string>(50, "-")));
        Put("ignore.txt", "");
        Put("html.txt", "<html><body><table>\r\n");
        Put("htmlpl.txt", "<html><body><table>\r\n");
        Put("accu.scp", "");
        Put("chars.scp",
            Lines({"[WORLDCHAR c_man]", "SERIAL=1", "P=1", "NAME=Ann", "STR=5", "[EOF]"}));
    }

    static std::string Lines(const std::vector<std::string>& lines) {
        std::string text;
        // The last line gets its line end too, so an empty string at the end of a list adds a
        // blank line to the file.
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }
    // With "0" the program runs by itself and ends; with "1" it does not run without a display.
    void PutSetup(const std::string& autoFlag) {
        Put("setup.txt",
            Lines({"accu.scp", "chars.scp", "html.txt", autoFlag, "out/", "htmlpl.txt", ""}));
    }
    void Put(const QString& name, const std::string& bytes) {
        QFile file(directory_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Finished long ago, as a save the game server wrote: a file changed a moment before a
        // run reads it makes the run wait for a writer that may go on with it.
        file.flush();
        // The flush has to come first: bytes still buffered would be written on closing and set
        // the time back to now.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                         QFileDevice::FileModificationTime);
    }
    std::string Get(const QString& name) const {
        QFile file(directory_.filePath(name));
        // A text no page would hold, so a missing file shows up in the failed comparison itself.
        if (!file.open(QIODevice::ReadOnly)) return "(missing)";
        return file.readAll().toStdString();
    }
    std::set<std::string> Entries(const QString& where) const {
        std::set<std::string> names;
        const auto list = QDir(directory_.filePath(where))
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The list of pages and its lock beside them are looked at by the tests of that list.
        for (const QString& name : list) {
            if (!name.startsWith(".tallyhall-pages")) names.insert(name.toStdString());
        }
        return names;
    }

    Outcome RunProgram() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well as the displays: set to a platform that needs no screen, it
        // would hide whether the program manages by itself.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(name);
        }
        process.setProcessEnvironment(environment);
        // The input files and out/ are named by relative paths, so they are found only from here.
        process.setWorkingDirectory(directory_.path());
        process.start(TALLYHALL_PROGRAM, {});
        Outcome outcome;
        // Also false when the program could not be started. The limit is in milliseconds, one
        // minute in all.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            // The non-fatal form, because a fatal assertion can only be used in a function
            // returning void.
            ADD_FAILURE() << "the program did not end normally";
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        outcome.standardOutput = process.readAllStandardOutput().toStdString();
        outcome.standardError = process.readAllStandardError().toStdString();
        return outcome;
    }

  public:
    // What the cases of a failure change in the working directory.
    void RemoveSkillFile() { QFile::remove(directory_.filePath("skill.cfg")); }
    void NameMissingOutputFolder() {
        Put("setup.txt",
            Lines({"accu.scp", "chars.scp", "html.txt", "0", "gone/", "htmlpl.txt", ""}));
    }
    void PutBadValue() {
        Put("chars.scp", Lines({"[ACCOUNT x]", "", "[WORLDCHAR c_man]", "SERIAL=1", "P=1",
                                "NAME=A\x07nn", "STR=abc", "[EOF]"}));
    }
    void PutSaveWithoutEnd() {
        Put("chars.scp", Lines({"[WORLDCHAR c_man]", "SERIAL=1", "P=1", "NAME=Ann", "STR=5"}));
    }

  protected:
    QTemporaryDir directory_;
};

TEST_F(Headless, AnAutomaticRunWritesThePagesAndPrintsNothing) {
    const Outcome outcome = RunProgram();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html"}));
    // Nothing may appear beside the input files, such as a log or a temporary file.
    EXPECT_EQ(Entries("."),
              (std::set<std::string>{"setup.txt", "top.cfg", "skill.cfg", "ignore.txt", "html.txt",
                                     "htmlpl.txt", "accu.scp", "chars.scp", "out"}));
    EXPECT_NE(Get("out/TOP.html")
                  .find("<tr><td><a href=\"Ann.html\">Ann</a></td>\r\n"
                        "<td>5</td>\r\n"),
              std::string::npos);
}

TEST_F(Headless, AFailedRunExitsWithOneAndItsMessage) {
    Put("chars.scp", "no character here\r\n[EOF]\r\n");
    // Stands for the page of an earlier run, which has to survive a failure unchanged.
    Put("out/TOP.html", "former");
    const Outcome outcome = RunProgram();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.standardError,
              "Tallyhall: Value must be between 1 and 2147483647.\n"
              "  no character section: no line of the save is [WORLDCHAR c_man], "
              "[WORLDCHAR c_woman] or [WORLDCHAR c_ghost_man]\n");
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(Get("out/TOP.html"), "former");
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html"}));
}

// The first line as the error box words it, for scripts that read it; then, indented and without
// the program's name, why.
TEST_F(Headless, AFailureSaysWhyOnALineOfItsOwn) {
    struct Case {
        const char* description;
        void (Headless::*prepare)();
        std::string standardError;
    };
    // The missing folder is reported for Ann.html and not TOP.html, so the expected text also
    // fixes that the character's page is created first.
    const Case cases[] = {
        {"a missing settings file", &Headless::RemoveSkillFile,
         "Tallyhall: Cannot open file skill.cfg.\n  No such file or directory\n"},
        {"a missing output folder", &Headless::NameMissingOutputFolder,
         "Tallyhall: Cannot create file gone/Ann.html.\n  No such file or directory\n"},
        {"a bad value, of a character whose name would ring the terminal's bell",
         &Headless::PutBadValue,
         "Tallyhall: 'abc' is not a valid integer value.\n"
         "  line 7 of the save file, character A\\x07nn\n"},
        {"a save without its end, which a save being written lacks, after the reads allowed",
         &Headless::PutSaveWithoutEnd,
         "Tallyhall: chars.scp is incomplete.\n  no [EOF] line at the end\n"},
    };
    for (const Case& c : cases) {
        // Brings back what the case before took away, such as skill.cfg. The out folder needs no
        // clearing, as each case is checked to have left it empty.
        PutDefaults();
        (this->*c.prepare)();
        const Outcome outcome = RunProgram();
        EXPECT_EQ(outcome.exitCode, 1) << c.description;
        EXPECT_EQ(outcome.standardError, c.standardError) << c.description;
        EXPECT_TRUE(Entries("out").empty()) << c.description;
    }
}

TEST_F(Headless, WithoutTheAutomaticSwitchNothingRuns) {
    PutSetup("1");
    const Outcome outcome = RunProgram();
    EXPECT_EQ(outcome.exitCode, 2);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // With one line end in all, and that at the very end, the message is a single line whose
    // wording is left open.
    EXPECT_EQ(outcome.standardError.rfind("Tallyhall: ", 0), 0u) << outcome.standardError;
    EXPECT_EQ(std::count(outcome.standardError.begin(), outcome.standardError.end(), '\n'), 1);
    EXPECT_EQ(outcome.standardError.back(), '\n');
    EXPECT_TRUE(Entries("out").empty());
}

}  // namespace

int main(int argc, char** argv) {
    // QProcess and the other Qt classes used here need only the core application, so the tests
    // themselves run without a display too.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
