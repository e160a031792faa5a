// The headless automatic run on one working directory (see make_save_dir), in one invocation:
//
// 1. End to end: the scheduled run (tallyhall-run, or with --program Tallyhall started without a
//    display) as a child process in the directory, round after round: once over the pages of the
//    run before (as a scheduled run does; the same save file leaves them unchanged), once after
//    every page was changed (each has one byte more, so each is replaced), once into an emptied
//    out/, beside `wc -l` over
//    the same save file (the floor that any reader of the file pays) and beside the same program
//    started where there is no setup.txt (what loading the program alone costs). Wall times,
//    the ratio run / floor and the run's peak resident memory as the operating system counts it
//    (wait4's ru_maxrss).
// 2. The steps of the run, timed in this process by calling GeneratorForm's handlers and steps
//    directly (Google Benchmark, manual time: the set-up a step needs is not counted).
//
//   bench_headless --dir <directory> [--program <program>] [--rounds N] [--repetitions N]
//                  [--max-seconds S] [--target-ratio R] [--no-steps] [Google Benchmark flags]
//
// --target-ratio: the most the run over unchanged pages may take, in times of wc -l (no target
// unless given); the other runs' ratios are reported beside it.
//
// Runs on POSIX systems only: it starts processes and reads their resource usage.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/text/line_list.h"
#include "common/text/text_file.h"
#include "generator/core/form.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    fs::path directory;
    std::string program = TALLY_RUN_PATH;
    int rounds = 7;
    int repetitions = 5;
    double maxSeconds = 0;   // 0: no time target of its own
    double targetRatio = 0;  // the most a run over unchanged pages may take, in wc -l's times
    bool steps = true;
};

// ---------------------------------------------------------------------------------------------
// End to end

struct ChildResult {
    double seconds = 0;
    long peakKilobytes = 0;
    int status = 0;
    std::string output;  // standard output and standard error together
};

// The environment of the child: ours without a display, so Tallyhall takes its headless road.
std::vector<std::string> HeadlessEnvironment() {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
            text.starts_with("QT_QPA_PLATFORM=")) {
            continue;
        }
        result.emplace_back(text);
    }
    return result;
}

// Starts program in directory, waits for it and measures it. Its output goes to a file that is
// read afterwards, so no pipe can stall it.
ChildResult RunChild(const std::vector<std::string>& arguments, const fs::path& directory,
                     const std::vector<std::string>& environment) {
    const fs::path outputFile =
        fs::temp_directory_path() / ("bench_headless_output_" + std::to_string(::getpid()));
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0) throw std::runtime_error("cannot create " + outputFile.string());

    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(output, 1);
        ::dup2(output, 2);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output);
    ChildResult result;
    rusage usage{};
    if (::wait4(child, &result.status, 0, &usage) != child) {
        throw std::runtime_error("wait4 failed");
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    result.output = tally::ReadFileBytes(outputFile.string());
    fs::remove(outputFile);
    return result;
}

bool Succeeded(const ChildResult& result) {
    return WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    throw std::runtime_error(name + " not found on PATH");
}

struct Series {
    tally::bench::Figures seconds;
    std::vector<long> peakKilobytes;
    double Best() const { return seconds.Best(); }
    double Median() const { return seconds.Median(); }
    double Worst() const { return seconds.Worst(); }
    long PeakKilobytes() const {
        return *std::max_element(peakKilobytes.begin(), peakKilobytes.end());
    }
};

std::size_t CountFiles(const fs::path& directory) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(directory)) count += entry.is_regular_file();
    return count;
}

// The rows of the main page, counted by their links to the character pages.
std::size_t CountLinks(const fs::path& mainPage) {
    const tally::LineList lines = tally::ReadLineFile(mainPage.string());
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        count += lines.Line(i).starts_with("<tr><td><a href=");
    }
    return count;
}

// Every page gets one byte more, untimed, so that the next run must replace each: what a run
// meets when every character's page changed since the run before.
void ChangeEveryPage(const fs::path& directory) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        const int descriptor = ::open(entry.path().c_str(), O_WRONLY | O_APPEND);
        if (descriptor < 0 || ::write(descriptor, "\n", 1) != 1) {
            throw std::runtime_error("cannot change " + entry.path().string());
        }
        ::close(descriptor);
    }
}

struct EndToEnd {
    Series run;         // over the pages of the run before, as a scheduled run does
    Series changedRun;  // after every page was changed
    Series freshRun;    // into an emptied out/
    Series startOnly;   // in a folder without setup.txt: loading the program and its libraries
    Series floor;
    std::uintmax_t saveBytes = 0;
    std::size_t saveLines = 0;
    std::size_t pages = 0;
    std::size_t rankedRows = 0;
};

EndToEnd MeasureEndToEnd(const Options& options) {
    EndToEnd result;
    const std::string save = tally::bench::SaveFileOf(options.directory).string();
    result.saveBytes = fs::file_size(save);
    const std::vector<std::string> environment = HeadlessEnvironment();
    const std::vector<std::string> run = {fs::absolute(options.program).string()};
    const std::vector<std::string> floor = {FindOnPath("wc"), "-l", save};

    // One untimed round first: it brings the file into the page cache, writes the pages once (a
    // scheduled run replaces the pages of the run before) and checks that the run succeeds.
    const ChildResult count = RunChild(floor, options.directory, environment);
    if (!Succeeded(count)) throw std::runtime_error("wc -l failed: " + count.output);
    result.saveLines = std::strtoull(count.output.c_str(), nullptr, 10);
    const ChildResult first = RunChild(run, options.directory, environment);
    if (!Succeeded(first) || !first.output.empty()) {
        throw std::runtime_error("the headless run failed (status " + std::to_string(first.status) +
                                 "): " + first.output);
    }
    result.pages = CountFiles(options.directory / "out");
    result.rankedRows = CountLinks(options.directory / "out" / "TOP.html");
    const fs::path emptyFolder =
        fs::temp_directory_path() / ("bench_headless_empty_" + std::to_string(::getpid()));
    fs::create_directories(emptyFolder);

    for (int round = 0; round < options.rounds; ++round) {
        // Rotate which goes first, so that none always meets another's after-effects.
        for (int turn = 0; turn < 5; ++turn) {
            const int which = (turn + round) % 5;
            if (which == 1) tally::bench::EmptyFolder(options.directory / "out");
            if (which == 4) ChangeEveryPage(options.directory / "out");
            const ChildResult measured =
                RunChild(which == 2 ? floor : run, which == 3 ? emptyFolder : options.directory,
                         environment);
            // Without setup.txt the run stops at once with its error; that is the point.
            const bool expected =
                which == 3 ? WIFEXITED(measured.status)
                           : Succeeded(measured) && (which == 2 || measured.output.empty());
            if (!expected) throw std::runtime_error("a measured child failed: " + measured.output);
            Series& series = which == 0   ? result.run
                             : which == 1 ? result.freshRun
                             : which == 2 ? result.floor
                             : which == 3 ? result.startOnly
                                          : result.changedRun;
            series.seconds.Add(measured.seconds);
            series.peakKilobytes.push_back(measured.peakKilobytes);
        }
    }
    fs::remove_all(emptyFolder);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Steps in process

class RecordingReporter : public tally::ErrorReporter {
  public:
    void ShowError(const std::string& text) override { last = text; }
    void ShowWarning(const std::string&) override {}
    std::string last;
};

// Each benchmark gets a form that has been through FormCreate, as the window and the headless
// run have when their run starts.
struct LoadedForm {
    RecordingReporter reporter;
    tally::GeneratorForm form{reporter};
};

std::unique_ptr<LoadedForm> NewLoadedForm(benchmark::State& state) {
    auto loaded = std::make_unique<LoadedForm>();
    if (!loaded->form.FormCreate()) state.SkipWithError(loaded->reporter.last.c_str());
    return loaded;
}

// Runs f and returns its wall time in seconds; a Failure it throws ends the benchmark.
template <typename F>
double Timed(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The steps of a run before `step`, done untimed.
enum class Step {
    LoadRunSettings,
    ReadCharacters,
    SumSkills,
    SortTable,
    WritePages,
    WritePagesEveryPageChanged,
    WritePagesIntoEmptiedOut
};
void PrepareFor(tally::GeneratorForm& form, Step step) {
    if (step > Step::LoadRunSettings) form.LoadRunSettings();
    if (step > Step::ReadCharacters) form.ReadCharacters();
    if (step > Step::SumSkills) form.SumSkills();
    if (step > Step::SortTable) form.SortTable();
    if (step == Step::WritePagesIntoEmptiedOut)
        tally::bench::EmptyFolder(form.Memo(tally::Area::Memo1).Line(4));
    if (step == Step::WritePagesEveryPageChanged) {
        ChangeEveryPage(form.Memo(tally::Area::Memo1).Line(4));
    }
}

void RunStep(tally::GeneratorForm& form, Step step) {
    switch (step) {
        case Step::LoadRunSettings:
            form.LoadRunSettings();
            break;
        case Step::ReadCharacters:
            form.ReadCharacters();
            break;
        case Step::SumSkills:
            form.SumSkills();
            break;
        case Step::SortTable:
            form.SortTable();
            break;
        case Step::WritePages:
        case Step::WritePagesEveryPageChanged:
        case Step::WritePagesIntoEmptiedOut:
            form.WritePages();
            break;
    }
}

void BM_FormCreate(benchmark::State& state) {
    for (auto _ : state) {
        RecordingReporter reporter;
        auto form = std::make_unique<tally::GeneratorForm>(reporter);
        bool completed = false;
        state.SetIterationTime(Timed([&] { completed = form->FormCreate(); }));
        if (!completed) state.SkipWithError(reporter.last.c_str());
    }
}

// Loading the save file into Memo3, as FormCreate does.
void BM_FormCreate_ReadSaveLineFile(benchmark::State& state, const std::string& save) {
    for (auto _ : state) {
        tally::LineList lines;
        state.SetIterationTime(Timed([&] { lines = tally::ReadLineFile(save); }));
        benchmark::DoNotOptimize(lines.Count());
    }
}

// For comparison: the same bytes read into a plain string, whose memory the system hands out in
// small pages.
void BM_ReadFileBytes_SmallPages(benchmark::State& state, const std::string& save) {
    for (auto _ : state) {
        std::string bytes;
        state.SetIterationTime(Timed([&] { bytes = tally::ReadFileBytes(save); }));
    }
}

void BM_Step(benchmark::State& state, Step step) {
    const auto loaded = NewLoadedForm(state);
    tally::GeneratorForm& form = loaded->form;
    try {
        if (step == Step::SumSkills || step == Step::SortTable) {
            // These leave or can be given back their input, so the table is filled once.
            PrepareFor(form, step);
            const auto filled = std::make_unique<tally::CharacterTable>(form.Table());
            for (auto _ : state) {
                form.Table() = *filled;
                state.SetIterationTime(Timed([&] { RunStep(form, step); }));
            }
            form.ClearTable();
            return;
        }
        for (auto _ : state) {
            PrepareFor(form, step);
            state.SetIterationTime(Timed([&] { RunStep(form, step); }));
            if (step < Step::WritePages) form.ClearTable();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_configure1Click(benchmark::State& state) {
    const auto loaded = NewLoadedForm(state);
    for (auto _ : state) {
        bool completed = false;
        tally::bench::EmptyFolder(loaded->form.Memo(tally::Area::Memo1).Line(4));
        state.SetIterationTime(Timed([&] { completed = loaded->form.configure1Click(); }));
        if (!completed) state.SkipWithError(loaded->reporter.last.c_str());
    }
}

// Shows Google Benchmark's own table and keeps each benchmark's median for the summary.
class MedianKeeper : public benchmark::ConsoleReporter {
  public:
    MedianKeeper() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred) {
                medianMilliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "cv") {
                // A percentage aggregate keeps its fraction unscaled in the accumulated time.
                spread[run.run_name.function_name] = run.real_accumulated_time;
            }
            if (run.error_occurred) {
                errors.push_back(run.benchmark_name() + ": " + run.error_message);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medianMilliseconds;
    std::map<std::string, double> spread;  // coefficient of variation, a fraction
    std::vector<std::string> errors;
};

const char* const kStepNames[] = {"FormCreate",
                                  "FormCreate_ReadSaveLineFile",
                                  "LoadRunSettings",
                                  "ReadCharacters",
                                  "SumSkills",
                                  "SortTable",
                                  "WritePages",
                                  "WritePages_EveryPageChanged",
                                  "WritePages_IntoEmptiedOut",
                                  "configure1Click_IntoEmptiedOut",
                                  "ReadFileBytes_SmallPages"};

void RegisterSteps(const Options& options, const std::string& save) {
    std::vector<benchmark::internal::Benchmark*> all;
    all.push_back(benchmark::RegisterBenchmark("FormCreate", BM_FormCreate));
    all.push_back(benchmark::RegisterBenchmark("FormCreate_ReadSaveLineFile",
                                               BM_FormCreate_ReadSaveLineFile, save));
    all.push_back(benchmark::RegisterBenchmark("LoadRunSettings", BM_Step, Step::LoadRunSettings));
    all.push_back(benchmark::RegisterBenchmark("ReadCharacters", BM_Step, Step::ReadCharacters));
    all.push_back(benchmark::RegisterBenchmark("SumSkills", BM_Step, Step::SumSkills));
    all.push_back(benchmark::RegisterBenchmark("SortTable", BM_Step, Step::SortTable));
    all.push_back(benchmark::RegisterBenchmark("WritePages", BM_Step, Step::WritePages));
    all.push_back(benchmark::RegisterBenchmark("WritePages_EveryPageChanged", BM_Step,
                                               Step::WritePagesEveryPageChanged));
    all.push_back(benchmark::RegisterBenchmark("WritePages_IntoEmptiedOut", BM_Step,
                                               Step::WritePagesIntoEmptiedOut));
    all.push_back(
        benchmark::RegisterBenchmark("configure1Click_IntoEmptiedOut", BM_configure1Click));
    all.push_back(benchmark::RegisterBenchmark("ReadFileBytes_SmallPages",
                                               BM_ReadFileBytes_SmallPages, save));
    for (benchmark::internal::Benchmark* bench : all) {
        bench->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(options.repetitions)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.2);
    }
}

// ---------------------------------------------------------------------------------------------
// Report

double Mebibytes(double bytes) { return bytes / (1024.0 * 1024.0); }

std::string LoadAverage() {
    try {
        std::string text = tally::ReadFileBytes("/proc/loadavg");
        return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
    } catch (...) {
        return "unknown";
    }
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

void PrintSeries(const char* name, const Series& series) {
    std::printf("%-26s%8.1fms %8.1fms %8.1fms %8.1f MiB\n", name, series.Best() * 1e3,
                series.Median() * 1e3, series.Worst() * 1e3, series.PeakKilobytes() / 1024.0);
}

void PrintEndToEnd(const Options& options, const EndToEnd& e) {
    const double floorMedian = e.floor.Median();
    const double peakMebibytes = std::max({e.run.PeakKilobytes(), e.changedRun.PeakKilobytes(),
                                           e.freshRun.PeakKilobytes()}) /
                                 1024.0;
    const double peakLimit = 32;
    const std::string name = fs::path(options.program).filename().string();
    std::printf("\n== End to end: %s, %s\n", name.c_str(), options.directory.c_str());
    std::printf("save file           %.1f MiB, %zu lines; %zu files in out/, %zu ranked rows\n",
                Mebibytes(static_cast<double>(e.saveBytes)), e.saveLines, e.pages, e.rankedRows);
    std::printf(
        "rounds              %d, each: a run over the pages of the run before, one after every "
        "page changed, one into an emptied out/, wc -l, %s without setup.txt\n",
        options.rounds, name.c_str());
    std::printf("%-26s%10s %10s %10s %12s\n", "", "best", "median", "worst", "peak RSS");
    PrintSeries("run, pages unchanged", e.run);
    PrintSeries("run, pages changed", e.changedRun);
    PrintSeries("run, out/ emptied", e.freshRun);
    PrintSeries("wc -l (floor)", e.floor);
    PrintSeries("start, no setup.txt", e.startOnly);
    for (const auto& [name, series] :
         {std::pair<const char*, const Series*>{"pages unchanged", &e.run},
          std::pair<const char*, const Series*>{"pages changed", &e.changedRun},
          std::pair<const char*, const Series*>{"out/ emptied", &e.freshRun}}) {
        const double ratio = series->Median() / floorMedian;
        std::printf("ratio run / floor, %-15s %6.2f (medians), %6.2f (bests)", name, ratio,
                    series->Best() / e.floor.Best());
        // The target is a scheduled run's, which finds most pages as the run before left them;
        // the others are reported beside it.
        if (series == &e.run && options.targetRatio > 0) {
            std::printf("; target <= %.3g: %s", options.targetRatio,
                        Verdict(ratio <= options.targetRatio));
        }
        std::printf("\n");
    }
    std::printf("program start alone %.1f ms (median), %.2f x the floor\n",
                e.startOnly.Median() * 1e3, e.startOnly.Median() / floorMedian);
    std::printf("peak RSS            %.1f MiB; target <= %.0f MiB: %s\n", peakMebibytes, peakLimit,
                Verdict(peakMebibytes <= peakLimit));
    if (options.maxSeconds > 0) {
        for (const auto& [name, series] :
             {std::pair<const char*, const Series*>{"pages unchanged", &e.run},
              std::pair<const char*, const Series*>{"pages changed", &e.changedRun},
              std::pair<const char*, const Series*>{"out/ emptied", &e.freshRun}}) {
            std::printf("run time, %-15s %.3f s (median); target < %.3g s: %s\n", name,
                        series->Median(), options.maxSeconds,
                        Verdict(series->Median() < options.maxSeconds));
        }
    }
}

void PrintSteps(const MedianKeeper& keeper, double floorSeconds) {
    std::printf(
        "\n== Steps in process (median of the repetitions; cv = spread; beside wc -l of the same "
        "file in this invocation, %.1f ms)\n",
        floorSeconds * 1e3);
    for (const char* name : kStepNames) {
        const auto found = keeper.medianMilliseconds.find(name);
        if (found == keeper.medianMilliseconds.end()) continue;
        const auto spread = keeper.spread.find(name);
        std::printf("%-28s%9.2f ms   cv %4.1f%%   %5.2f x wc -l\n", name, found->second,
                    spread == keeper.spread.end() ? 0.0 : spread->second * 100,
                    found->second / (floorSeconds * 1e3));
    }
    for (const std::string& error : keeper.errors) std::printf("error: %s\n", error.c_str());
}

Options ParseOptions(int& argc, char** argv) {
    Options options;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--dir") {
            options.directory = value();
        } else if (argument == "--program") {
            options.program = value();
        } else if (argument == "--rounds") {
            options.rounds = std::stoi(value());
        } else if (argument == "--repetitions") {
            options.repetitions = std::stoi(value());
        } else if (argument == "--max-seconds") {
            options.maxSeconds = std::stod(value());
        } else if (argument == "--target-ratio") {
            options.targetRatio = std::stod(value());
        } else if (argument == "--no-steps") {
            options.steps = false;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (options.directory.empty()) throw std::runtime_error("--dir <directory> is required");
    options.directory = fs::absolute(options.directory);
    argc = static_cast<int>(rest.size());
    std::copy(rest.begin(), rest.end(), argv);
    argv[argc] = nullptr;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options options = ParseOptions(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
        std::printf("load average at start: %s\n", LoadAverage().c_str());

        // Measured before this process holds any large memory, so that fork stays cheap.
        const EndToEnd endToEnd = MeasureEndToEnd(options);
        PrintEndToEnd(options, endToEnd);
        std::fflush(stdout);

        if (options.steps) {
            const std::string save = tally::bench::SaveFileOf(options.directory).string();
            fs::current_path(options.directory);
            RegisterSteps(options, save);
            MedianKeeper keeper;
            std::printf("\n");
            benchmark::RunSpecifiedBenchmarks(&keeper);
            benchmark::Shutdown();
            PrintSteps(keeper, endToEnd.floor.Median());
        }
        std::printf("load average at end: %s\n", LoadAverage().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_headless: %s\n", error.what());
        return 1;
    }
    return 0;
}
