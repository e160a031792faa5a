// A soak test, not a timed one: game servers that rewrite the character save while scheduled runs
// rank it, in every way a server writes. A run may fail, but a run that exits 0 must have ranked
// one whole version of the save.
//
//   soak_save_writers <tallyhall-run> <scratch folder> [runs (1000)] [lanes (8)]
//
// Each lane is a working folder of its own with a writer thread and a thread of runs, one after
// the other. The writer takes the versions of the save in turn, each written in one of five ways:
// in place in small pieces, to a new file renamed over the save, in two steps with a pause at a
// section boundary or in the middle of a line, and in one large write. Before the lanes start,
// each version is ranked alone, settled, for the page it must give. The lanes go on until the
// runs are made and each way of writing was used 40 times. Prints the counts and exits 1 when a
// run exited 0 with a page that is none of them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kVersions = 4;
constexpr int kWritesOfEachWay = 40;
constexpr int kPlayers = 300;

std::string Crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A save shaped as a real shard's: short player sections, each followed by what the player wears
// and, for some, a mount item with a name and a pet; version v names its players apart.
std::string Version(int v) {
    std::string save;
    for (int i = 0; i < kPlayers; ++i) {
        const std::string serial = std::to_string(0x40000 + i);
        save += Crlf({i % 2 == 0 ? "[WORLDCHAR c_man]" : "[WORLDCHAR c_woman]", "SERIAL=" + serial,
                      "CREATE=01234", "NAME=P" + std::to_string(v) + "-" + std::to_string(i),
                      "STR=" + std::to_string(1000 - i), "DEX=10", "Magery=500", ""});
        save += Crlf(
            {"[WORLDITEM i_backpack]", "SERIAL=0b" + serial, "CONT=" + serial, "LAYER=21", ""});
        if (i % 3 == 0) {
            save += Crlf({"[WORLDITEM i_mt_horse_brown_dk]", "SERIAL=0c" + serial, "NAME=Horse",
                          "CONT=" + serial, "LAYER=25", ""});
        }
        if (i % 5 == 0) {
            save += Crlf({"[WORLDCHAR c_horse_brown]", "SERIAL=0d" + serial, "NAME=a llama",
                          "STR=999", "ACTARG1=" + serial, ""});
        }
    }
    return save + Crlf({"[EOF]"});
}

void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    Put(folder / "setup.txt",
        Crlf({"accu.scp", "chars.scp", "html.txt", "0", "out/", "htmlpl.txt", ""}));
    // The name and STR columns, sorted by STR, no character pages.
    Put(folder / "top.cfg", Crlf({"STR", "-", "-", "-", "-", "-", "-", "-", "-", "-", "STR", "-"}));
    Put(folder / "skill.cfg", Crlf(std::vector<std::string>(50, "-")));
    Put(folder / "ignore.txt", "");
    Put(folder / "html.txt", "<html><body><table>\r\n");
    Put(folder / "htmlpl.txt", "<html><body><table>\r\n");
    Put(folder / "accu.scp", "");
}

struct Outcome {
    int status;
    std::string firstLine;  // of standard error
};

Outcome RunIn(const std::string& program, const fs::path& folder) {
    const fs::path errors = folder / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const std::string dir = folder.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-C"),
                               const_cast<char*>(dir.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    std::string text = Get(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, text.substr(0, text.find('\n'))};
}

// How a writer puts a version in place.
enum class Way { kInPlacePieces, kRename, kPauseAtSection, kPauseMidLine, kOneWrite, kCount };
const char* const kWayNames[] = {"in place in pieces", "by rename", "paused at a section",
                                 "paused mid-line", "in one write"};

void WriteAll(int file, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void Write(const fs::path& save, const std::string& bytes, Way way, std::mt19937& random) {
    if (way == Way::kRename) {
        const fs::path fresh = save.string() + ".new";
        Put(fresh, bytes);
        fs::rename(fresh, save);
        return;
    }
    const int file = ::open(save.c_str(), O_WRONLY | O_TRUNC);
    if (file < 0) return;
    switch (way) {
        case Way::kInPlacePieces:
            for (std::size_t at = 0; at < bytes.size(); at += 4096) {
                WriteAll(file, bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
            }
            break;
        case Way::kPauseAtSection:
        case Way::kPauseMidLine: {
            // A pause longer than the moment a run waits for a writer that may go on.
            std::size_t cut = bytes.find("\r\n[WORLDCHAR", bytes.size() / 3 + random() % 1000) + 2;
            if (way == Way::kPauseMidLine) cut = bytes.find("NAME=", cut) + 7;
            WriteAll(file, bytes.data(), cut);
            std::this_thread::sleep_for(std::chrono::milliseconds(1100 + random() % 2000));
            WriteAll(file, bytes.data() + cut, bytes.size() - cut);
            break;
        }
        default:
            WriteAll(file, bytes.data(), bytes.size());
            break;
    }
    ::close(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <tallyhall-run> <scratch folder> [runs] [lanes]\n",
                     argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const fs::path scratch = fs::absolute(argv[2]);
    const int runs = argc > 3 ? std::stoi(argv[3]) : 1000;
    const int lanes = argc > 4 ? std::stoi(argv[4]) : 8;

    // The page each version gives when it is ranked alone.
    std::vector<std::string> versions;
    std::set<std::string> wholePages;
    const fs::path reference = scratch / "reference";
    for (int v = 0; v < kVersions; ++v) {
        versions.push_back(Version(v));
        MakeFolder(reference);
        Put(reference / "chars.scp", versions.back());
        fs::last_write_time(reference / "chars.scp", fs::file_time_type::clock::now() - 1h);
        const Outcome outcome = RunIn(program, reference);
        if (outcome.status != 0) {
            std::fprintf(stderr, "version %d alone: %s\n", v, outcome.firstLine.c_str());
            return 2;
        }
        wholePages.insert(Get(reference / "out" / "TOP.html"));
    }

    std::atomic<int> started = 0;
    std::atomic<int> torn = 0;  // exit 0 with a page of no whole version
    std::mutex lock;
    std::map<std::string, int> outcomes;  // by exit status and first line
    std::array<std::atomic<int>, static_cast<int>(Way::kCount)> written{};
    std::vector<std::thread> threads;
    for (int lane = 0; lane < lanes; ++lane) {
        const fs::path folder = scratch / ("lane-" + std::to_string(lane));
        MakeFolder(folder);
        Put(folder / "chars.scp", versions[0]);
        threads.emplace_back([&, folder, lane] {
            std::atomic<bool> done = false;
            std::thread writer([&, folder, lane] {
                std::mt19937 random(static_cast<unsigned>(lane) * 7919U + 1U);
                for (int turn = lane; !done; ++turn) {
                    const auto way = static_cast<Way>(turn % static_cast<int>(Way::kCount));
                    Write(folder / "chars.scp",
                          versions[static_cast<std::size_t>(turn % kVersions)], way, random);
                    ++written[static_cast<std::size_t>(way)];
                    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 2500));
                }
            });
            std::mt19937 random(static_cast<unsigned>(lane) + 101U);
            // Until the runs are made and every way of writing was met often enough.
            const auto enough = [&] {
                if (started < runs) return false;
                for (const std::atomic<int>& count : written) {
                    if (count < kWritesOfEachWay) return false;
                }
                return true;
            };
            while (!enough()) {
                ++started;
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
                const Outcome outcome = RunIn(program, folder);
                std::string key = "exit " + std::to_string(outcome.status);
                if (outcome.status == 0) {
                    if (wholePages.count(Get(folder / "out" / "TOP.html")) == 0) {
                        ++torn;
                        key += ", a ranking of no whole version";
                    } else {
                        key += ", one whole version ranked";
                    }
                } else {
                    key += ": " + outcome.firstLine;
                }
                const std::lock_guard<std::mutex> hold(lock);
                ++outcomes[key];
            }
            done = true;
            writer.join();
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::printf("%d runs over %d lanes, %d versions of %d players\n", started.load(), lanes,
                kVersions, kPlayers);
    for (int w = 0; w < static_cast<int>(Way::kCount); ++w) {
        std::printf("  writes %s: %d\n", kWayNames[w], written[static_cast<std::size_t>(w)].load());
    }
    for (const auto& [key, count] : outcomes) std::printf("  %5d  %s\n", count, key.c_str());
    std::printf("%s\n", torn == 0 ? "no run exited 0 with a ranking of no whole version"
                                  : "FAILED: runs exited 0 with a ranking of no whole version");
    return torn == 0 ? 0 : 1;
}
