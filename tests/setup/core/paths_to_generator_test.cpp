// What the operator types into the editor's paths panel is what the generator then uses: a
// Cyrillic output folder, stored in code page 1251, names the folder the system shows by that name.
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "generator/core/form.h"
#include "setup/core/settings_editor.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/scratch_directory.h"

namespace tally {
namespace {

void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
    // Finished long ago, as a save the game server wrote: a file changed a moment before it is
    // read makes the read wait for a writer that may go on with it.
    std::error_code ignored;
    std::filesystem::last_write_time(
        name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ignored);
}

TEST(PathsToGenerator, ACyrillicOutputFolderTypedInTheEditorReceivesThePages) {
#ifdef _WIN32
    // Windows reads the name in its ANSI code page: 1251 on the operators' Russian systems.
    if (GetACP() != 1251) GTEST_SKIP() << "the system's code page is not 1251";
#endif
    testing::ScratchDirectory directory;
    Put("setup.txt", "accu.scp\r\nchars.scp\r\nhtml.txt\r\n1\r\nout/\r\nhtmlpl.txt\r\n\r\n");
    Put("top.cfg", "STR\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nSTR\r\nskill\r\n");
    Put("skill.cfg", "");
    Put("ignore.txt", "");
    Put("html.txt", "<table>\r\n");
    Put("htmlpl.txt", "<table>\r\n");
    Put("accu.scp", "");
    Put("chars.scp", "[WORLDCHAR c_man]\r\nSERIAL=1\r\nP=1\r\nNAME=Ann\r\nSTR=5\r\n[EOF]\r\n");
    const std::filesystem::path folder(u8"Вывод");
    std::filesystem::create_directory(folder);

    testing::RecordingReporter editorReports;
    SettingsEditor editor(editorReports);
    ASSERT_TRUE(editor.BitBtn5Click());
    editor.SetEdit(5, "\xC2\xFB\xE2\xEE\xE4/");  // "Вывод/" as the window hands it over
    ASSERT_TRUE(editor.BitBtn5Click());

    testing::RecordingReporter generatorReports;
    GeneratorForm form(generatorReports);
    ASSERT_TRUE(form.FormCreate());
    ASSERT_TRUE(form.configure1Click()) << generatorReports.errors.at(0);
    EXPECT_TRUE(std::filesystem::exists(folder / "TOP.html"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Ann.html"));
    EXPECT_TRUE(editorReports.errors.empty());
}

}  // namespace
}  // namespace tally
