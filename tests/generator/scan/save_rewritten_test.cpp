// A game server that rewrites its save in place while a run reads it: no run may publish a
// ranking that is not that of one whole version of the file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

constexpr int kVersions = 4;
constexpr int kCharactersPerVersion = 150;

// Character i of version v.
std::string Name(int v, int i) {
    std::string name = Numbered("V", v);
    name += '-';
    name += std::to_string(i);
    return name;
}

// Version v ranks its own characters, one far from the next.
std::string Version(int v) {
    std::vector<std::string> save;
    for (int i = 0; i < kCharactersPerVersion; ++i) {
        const auto section = Join({Section(kMan, Name(v, i), {Numbered("STR=", i)}), Filler(81)});
        save.insert(save.end(), section.begin(), section.end());
    }
    save.emplace_back("[EOF]");
    return CrLf(save);
}

// Rewrites chars.scp in place, version after version, in small pieces with short pauses within
// a version and longer ones between versions, as a server saving now and then does.
class InPlaceWriter {
  public:
    explicit InPlaceWriter(std::chrono::milliseconds lasting)
        : thread_([this, lasting] { Write(lasting); }) {}
    ~InPlaceWriter() {
        stop_ = true;
        thread_.join();
    }
    bool Done() const { return done_; }

  private:
    void Write(std::chrono::milliseconds lasting) {
        std::mt19937 random(11);
        const auto end = std::chrono::steady_clock::now() + lasting;
        for (int v = 0; !stop_ && std::chrono::steady_clock::now() < end; v = (v + 1) % kVersions) {
            const std::string bytes = Version(v);
            const int file = ::open("chars.scp", O_WRONLY | O_TRUNC);
            if (file < 0) break;
            for (std::size_t at = 0; at < bytes.size(); at += 4096) {
                const std::size_t size = std::min<std::size_t>(4096, bytes.size() - at);
                if (::write(file, bytes.data() + at, size) != static_cast<ssize_t>(size)) break;
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            }
            ::close(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 1200));
        }
        done_ = true;
    }

    std::atomic<bool> stop_ = false;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// The version the main page ranks, or -1 when it is none whole.
int RankedVersion(const std::string& page) {
    for (int v = 0; v < kVersions; ++v) {
        std::string rows;
        for (int i = kCharactersPerVersion - 1; i >= 0; --i) {
            const std::string name = Name(v, i);
            rows += "<tr><td><a href=\"" + name + ".html\">" + name + "</a></td>\r\n</tr>\r\n";
        }
        if (page == "<html><body>\r\n<table>\r\n<tr><td>NAME</td>\r\n</tr>\r\n" + rows +
                        "</table><p>" + std::string(GeneratorForm::kCredit) +
                        "</p>\r\n</body></html>\r\n") {
            return v;
        }
    }
    return -1;
}

using SaveRewritten = GeneratorTest;

TEST_F(SaveRewritten, ARunRanksOneWholeVersionOrFailsAndKeepsTheFormerRanking) {
    // Only the name column, so that a page tells its version by its names alone; STR is read
    // for the sort, not shown.
    std::vector<std::string> columns(12, "-");
    columns[0] = "read";
    columns[10] = "STR";
    columns[11] = "skill";
    PutColumns(columns);
    Put("chars.scp", Version(0));
    int completed = 0;
    int failed = 0;
    {
        const InPlaceWriter writer(std::chrono::seconds(6));
        while (!writer.Done()) {
            reporter.errors.clear();
            // The scheduled run, which reads the file from disk, and the window, which loads it.
            for (const bool fromDisk : {true, false}) {
                const std::string former = Get("out/TOP.html");
                form = std::make_unique<GeneratorForm>(reporter);
                if (fromDisk) form->ReadSaveFilesFromDisk();
                if (!form->FormCreate() || !form->configure1Click()) {
                    // A file being emptied may show its size 0 for a long time before its new
                    // stamp (the file system writing out the former bytes first): such a read
                    // finds no character, which fails the run too.
                    ASSERT_EQ(reporter.errors.size(), 1u);
                    EXPECT_TRUE(reporter.errors[0] == "chars.scp changed while it was read." ||
                                reporter.errors[0] == "chars.scp is incomplete." ||
                                reporter.errors[0] == "Value must be between 1 and 2147483647.")
                        << reporter.errors[0];
                    EXPECT_EQ(Get("out/TOP.html"), former);
                    ++failed;
                    reporter.errors.clear();
                    continue;
                }
                EXPECT_NE(RankedVersion(Get("out/TOP.html")), -1)
                    << (fromDisk ? "from disk" : "loaded") << ": a ranking of no whole version";
                ++completed;
            }
        }
    }
    EXPECT_GT(completed, 0);
    std::printf("%d runs ranked a whole version, %d failed\n", completed, failed);
}

// A writer that stops for a moment after the key of a value, as a server saving a large world
// does: what the run meets then is a value begun, not a value that is wrong.
TEST_F(SaveRewritten, AValueCutShortByAWriterStillAtWorkIsReadAgainAndOnlyASettledOneFails) {
    std::vector<std::string> save;
    for (int i = 0; i < 3; ++i) {
        const auto section = Join({Section(kMan, Name(0, i), {Numbered("STR=", i)}), Filler(81)});
        save.insert(save.end(), section.begin(), section.end());
    }
    save.emplace_back("[EOF]");
    const std::string whole = CrLf(save);
    const std::size_t cut = whole.rfind("STR=") + 4;
    std::vector<std::string> columns(12, "-");
    columns[0] = "read";
    columns[10] = "STR";
    columns[11] = "skill";
    PutColumns(columns);

    Put("chars.scp", "");
    std::atomic<bool> begun = false;
    std::thread writer([&] {
        const int file = ::open("chars.scp", O_WRONLY | O_TRUNC);
        if (file < 0) return;
        const bool first = ::write(file, whole.data(), cut) == static_cast<ssize_t>(cut);
        begun = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (first) {
            const ssize_t rest = ::write(file, whole.data() + cut, whole.size() - cut);
            EXPECT_EQ(rest, static_cast<ssize_t>(whole.size() - cut));
        }
        ::close(file);
    });
    while (!begun) std::this_thread::yield();
    form->ReadSaveFilesFromDisk();
    const bool completed = form->FormCreate() && form->configure1Click();
    writer.join();
    ASSERT_TRUE(completed) << OnlyError();
    const std::string page = Get("out/TOP.html");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(page.find(">" + Name(0, i) + "</a>"), std::string::npos) << Name(0, i);
    }

    // The same value in a save that ends as a finished one does: the save itself is wrong, and
    // the run says so at once.
    Put("chars.scp", whole.substr(0, cut) + "\r\n[EOF]\r\n");
    const auto settled = std::filesystem::last_write_time("chars.scp") - std::chrono::seconds(5);
    std::filesystem::last_write_time("chars.scp", settled);
    form = std::make_unique<GeneratorForm>(reporter);
    form->ReadSaveFilesFromDisk();
    EXPECT_TRUE(form->FormCreate());
    EXPECT_FALSE(form->configure1Click());
    EXPECT_EQ(OnlyError(), "'' is not a valid integer value.");
}

}  // namespace
}  // namespace tally::testing
#endif
