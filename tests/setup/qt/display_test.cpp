/*
 * Starts the built program as a child process under five settings of the display variables and
 * expects a refusal in each: exit code 2, one line on standard error, silent standard output and
 * an empty working directory. The table at the end supplies the settings, and the one test body
 * applies them to a copy of its own environment before the child starts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <ostream>

namespace {

struct DisplayCase {
    const char* name;
    const char* display;   // nullptr: not set
    const char* wayland;   // nullptr: not set
    const char* platform;  // nullptr: not set
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the case's name and not
// the raw bytes of the struct.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class WithoutDisplay : public ::testing::TestWithParam<DisplayCase> {};

// Without a desktop the editor says so in one line and starts no toolkit, whose warnings would
// follow that line, and touches no file.
TEST_P(WithoutDisplay, SaysSoOnStandardErrorAndExitsWithTwo) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* name, const char* value) {
        // Removing matters because the copy inherits the tester's own desktop variables. An empty
        // string stays a different case: the variable exists but holds nothing, as in
        // EmptyDisplays.
        if (value == nullptr) {
            environment.remove(QString::fromLatin1(name));
        } else {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        }
    };
    set("DISPLAY", GetParam().display);
    set("WAYLAND_DISPLAY", GetParam().wayland);
    set("QT_QPA_PLATFORM", GetParam().platform);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(directory.path());
    program.start(QString::fromLocal8Bit(TALLYSET_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash is told apart first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              "Tallyset: needs a display; start it on a desktop\n");
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tallyset, WithoutDisplay,
    ::testing::Values(DisplayCase{"NothingSet", nullptr, nullptr, nullptr},
                      DisplayCase{"EmptyDisplays", "", "", ""},
                      DisplayCase{"OffscreenChosen", ":0", "wayland-0", "offscreen"},
                      DisplayCase{"OffscreenWithOptions", ":0", nullptr, "offscreen:size=800x600"},
                      DisplayCase{"X11ChosenWithoutDisplay", nullptr, "wayland-0", "xcb"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

}  // namespace
