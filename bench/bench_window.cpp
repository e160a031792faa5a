// The generator's window on a large save file, under Qt's offscreen platform:
//
// 1. Start-up: a fresh process (this program again) builds the application and TForm1, shows it
//    and processes events until Memo3 has been painted and nothing is left to do; timed from
//    just before the process is started.
// 2. Scrolling Memo3: page down 100 times, then Ctrl+End, each followed by a forced repaint.
// 3. A run from the menu (the configure1 action, then the events it left), beside the same run
//    without a window (a GeneratorForm of its own), both into an emptied out/.
// 4. Typing into Memo3: one key press and release per character, each followed by a repaint.
// 5. The whole of Memo3 through the clipboard: Ctrl+A, Ctrl+C (twice), then Ctrl+V over it, each
//    with the growth of the resident memory at its peak (Linux's peak counter reset before each).
// 6. A line of 1,000,000 characters in sight (an area of its own, Memo3's size and font): End,
//    Home, Ctrl+End and Ctrl+Home with a repaint each, and the processor time the area takes
//    over three seconds of doing nothing with the caret blinking on that line, beside the same
//    over short lines.
//
// The window needs the automatic switch off, so the driver runs in a folder of its own beside
// the working directory made by make_save_dir, whose setup.txt points at that directory's files.
//
//   bench_window --dir <directory made by make_save_dir> [--rounds N] [--keys N]
//
// Runs on POSIX systems only: it starts processes and reads their resource usage.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/qt/text_area.h"
#include "common/text/text_file.h"
#include "generator/core/form.h"
#include "generator/qt/main_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tally::bench::EmptyFolder;
using tally::bench::MillisecondsSince;
using tally::bench::SaveFileOf;

struct Figures : tally::bench::Figures {
    void Print(const char* name) const {
        std::printf("%-36s%9.2f ms %9.2f ms %9.2f ms   (%zu)\n", name, Best(), Median(), Worst(),
                    values.size());
    }
};

class PrintingReporter : public tally::ErrorReporter {
  public:
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
        ++count;
    }
    void ShowWarning(const std::string& text) override {
        std::fprintf(stderr, "warning: %s\n", text.c_str());
    }
    int count = 0;
};

// The folder the window runs in: the run settings of the working directory, and a setup.txt that
// names its files with the automatic switch off.
fs::path PrepareWindowFolder(const fs::path& saveFolder) {
    const fs::path folder = saveFolder.string() + "-window";
    fs::create_directories(folder / "out");
    for (const char* name : {"top.cfg", "skill.cfg", "ignore.txt"}) {
        fs::copy_file(saveFolder / name, folder / name, fs::copy_options::overwrite_existing);
    }
    const tally::LineList setup = tally::ReadLineFile((saveFolder / "setup.txt").string());
    auto inSaveFolder = [&](int line) {
        const fs::path path(std::string(setup.Line(static_cast<std::size_t>(line))));
        return (path.is_absolute() ? path : saveFolder / path).string();
    };
    tally::LineList windowSetup;
    windowSetup.Add(inSaveFolder(0));
    windowSetup.Add(inSaveFolder(1));
    windowSetup.Add(inSaveFolder(2));
    windowSetup.Add("1");
    windowSetup.Add("out/");
    windowSetup.Add(inSaveFolder(5));
    windowSetup.Add("window benchmark");
    tally::WriteLineFile((folder / "setup.txt").string(), windowSetup);
    return folder;
}

// Notes the first paint of a widget.
class PaintWatcher : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

tally::TextArea* Memo3Of(tally::TForm1& window) {
    auto* memo = window.findChild<tally::TextArea*>(QStringLiteral("Memo3"));
    if (!memo) throw std::runtime_error("the window has no Memo3");
    return memo;
}

// Shows the window and processes events until Memo3 has been painted and none are pending.
void ShowUntilUsable(tally::TForm1& window) {
    PaintWatcher watcher;
    tally::TextArea* memo3 = Memo3Of(window);
    memo3->viewport()->installEventFilter(&watcher);
    window.show();
    QElapsedTimer limit;
    limit.start();
    while (!watcher.painted && limit.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    memo3->viewport()->removeEventFilter(&watcher);
    if (!watcher.painted) throw std::runtime_error("Memo3 was never painted");
}

// The child process of the start-up measurement: prints, in milliseconds since startNanoseconds
// (the parent's steady clock just before it started this process), when the window was usable,
// and the parts of that in this process.
int StartupChild(long long startNanoseconds, int argc, char** argv) {
    const Clock::time_point started{std::chrono::nanoseconds(startNanoseconds)};
    const double atMain = MillisecondsSince(started);
    const auto mainEntered = Clock::now();
    QApplication application(argc, argv);
    const double applicationMade = MillisecondsSince(mainEntered);
    PrintingReporter reporter;
    const auto constructing = Clock::now();
    tally::TForm1 window(&reporter);
    const double constructed = MillisecondsSince(constructing);
    const auto showing = Clock::now();
    ShowUntilUsable(window);
    const double shown = MillisecondsSince(showing);
    std::printf("%.3f %.3f %.3f %.3f %.3f %d\n", MillisecondsSince(started), atMain,
                applicationMade, constructed, shown, reporter.count);
    return reporter.count == 0 ? 0 : 1;
}

struct StartupFigures {
    Figures total, processStart, application, construct, show;
    long peakKilobytes = 0;
};

StartupFigures MeasureStartup(const fs::path& windowFolder, int rounds) {
    StartupFigures figures;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int round = 0; round < rounds; ++round) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
        const auto start = Clock::now();
        const std::string startText = std::to_string(
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
        const pid_t child = ::fork();
        if (child < 0) throw std::runtime_error("fork failed");
        if (child == 0) {
            ::dup2(pipeEnds[1], 1);
            ::close(pipeEnds[0]);
            if (::chdir(windowFolder.c_str()) != 0) ::_exit(126);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(self.c_str(), self.c_str(), "--startup-child", startText.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        std::string output;
        char buffer[512];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeEnds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        double total = 0, atMain = 0, application = 0, construct = 0, show = 0;
        int errors = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(output.c_str(), "%lf %lf %lf %lf %lf %d", &total, &atMain, &application,
                        &construct, &show, &errors) != 6) {
            throw std::runtime_error("the start-up child failed: " + output);
        }
        figures.total.Add(total);
        figures.processStart.Add(atMain);
        figures.application.Add(application);
        figures.construct.Add(construct);
        figures.show.Add(show);
        figures.peakKilobytes = std::max(figures.peakKilobytes, usage.ru_maxrss);
    }
    return figures;
}

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// One key, the events it queued and the repaint it asked for: what the operator waits for.
double TimedKey(QWidget* memo, QWidget* viewport, int key, Qt::KeyboardModifiers modifiers,
                const QString& text = QString()) {
    const auto start = Clock::now();
    SendKey(memo, key, modifiers, text);
    QCoreApplication::processEvents();
    viewport->repaint();
    return MillisecondsSince(start);
}

// A field of /proc/self/status in KiB: VmRSS (resident now) or VmHWM (the peak).
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

// Lets the peak counter start again from the resident memory now.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Measured {
    double milliseconds;
    double growthMebibytes;  // the peak resident memory above what was resident before
    double peakMebibytes;
};

// A key, the events it left and a repaint, with the memory it took at its peak.
Measured MeasuredKey(QWidget* memo, QWidget* viewport, int key, Qt::KeyboardModifiers modifiers) {
    ResetPeakMemory();
    const long before = StatusKilobytes("VmRSS");
    const double milliseconds = TimedKey(memo, viewport, key, modifiers);
    const long peak = StatusKilobytes("VmHWM");
    return {milliseconds, (peak - before) / 1024.0, peak / 1024.0};
}

double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the process takes while the event loop runs for seconds.
double IdleLoad(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    const double start = ProcessorSeconds();
    loop.exec();
    return (ProcessorSeconds() - start) / seconds;
}

void MeasureClipboard(tally::TextArea* memo3, double saveMebibytes) {
    QWidget* viewport = memo3->viewport();
    std::printf("\nThe whole of Memo3 (%zu lines) through the clipboard\n",
                memo3->ShownLineCount());
    const Measured all = MeasuredKey(memo3, viewport, Qt::Key_A, Qt::ControlModifier);
    const Measured copy = MeasuredKey(memo3, viewport, Qt::Key_C, Qt::ControlModifier);
    const Measured again = MeasuredKey(memo3, viewport, Qt::Key_C, Qt::ControlModifier);
    const std::size_t copied =
        static_cast<std::size_t>(QGuiApplication::clipboard()->text().size());
    const Measured paste = MeasuredKey(memo3, viewport, Qt::Key_V, Qt::ControlModifier);
    const std::size_t pasted = memo3->ShownLineCount();
    const Measured undo = MeasuredKey(memo3, viewport, Qt::Key_Z, Qt::ControlModifier);
    std::printf("%-36s%12s %12s %12s\n", "", "time", "growth", "peak RSS");
    const auto print = [](const char* name, const Measured& figure) {
        std::printf("%-36s%9.1f ms %8.1f MiB %8.1f MiB\n", name, figure.milliseconds,
                    figure.growthMebibytes, figure.peakMebibytes);
    };
    print("Ctrl+A + repaint", all);
    print("Ctrl+C", copy);
    print("Ctrl+C again", again);
    print("Ctrl+V over the whole text", paste);
    print("Ctrl+Z of the paste", undo);
    std::printf("copied %zu characters; %zu lines shown after the paste\n", copied, pasted);
    const double worstTime = std::max({copy.milliseconds + all.milliseconds,
                                       again.milliseconds + all.milliseconds, paste.milliseconds});
    const double worstGrowth =
        std::max({copy.growthMebibytes, again.growthMebibytes, paste.growthMebibytes});
    std::printf("target: copy and paste of the whole text each within 1 s: %s (worst %.0f ms)\n",
                worstTime <= 1000 ? "met" : "NOT MET", worstTime);
    std::printf("target: memory each takes within twice the file, %.0f MiB: %s (worst %.0f MiB)\n",
                2 * saveMebibytes, worstGrowth <= 2 * saveMebibytes ? "met" : "NOT MET",
                worstGrowth);
}

// Lines of a save file around one line of a million characters, Russian names among them.
std::string TextWithALongLine() {
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += "NAME=short line " + std::to_string(i) + "\r\n";
    const std::string piece = "[WORLDCHAR c_man] NAME=\xC8\xE3\xF0\xEE\xEA\t";
    std::string line;
    while (line.size() + piece.size() <= 1000000) line += piece;
    line.append(1000000 - line.size(), 'x');
    bytes += line + "\r\n";
    for (int i = 0; i < 60; ++i) bytes += "NAME=short line " + std::to_string(i) + "\r\n";
    return bytes;
}

void MeasureLongLine(const QFont& font, QSize size) {
    PrintingReporter reporter;
    tally::GeneratorForm form(reporter);
    form.Memo(tally::Area::Memo3) = tally::LineList::FromBytes(TextWithALongLine());
    tally::TextArea memo(form.Memo(tally::Area::Memo3), nullptr);
    memo.setFont(font);
    memo.resize(size);
    memo.show();
    memo.activateWindow();
    memo.setFocus();
    QCoreApplication::processEvents();
    QWidget* viewport = memo.viewport();
    const double shortIdle = IdleLoad(3);
    for (int i = 0; i < 60; ++i) SendKey(&memo, Qt::Key_Down);
    QCoreApplication::processEvents();
    std::printf("\nA line of %zu characters in sight (line %zu, the area %s the focus)\n",
                static_cast<std::size_t>(memo.ShownLine(60).size()), memo.CaretLine(),
                memo.hasFocus() ? "has" : "lacks");
    std::printf("%-36s%12s\n", "", "time");
    const double end = TimedKey(&memo, viewport, Qt::Key_End, {});
    const std::size_t endColumn = memo.CaretColumn();
    const double home = TimedKey(&memo, viewport, Qt::Key_Home, {});
    TimedKey(&memo, viewport, Qt::Key_End, {});
    const double longIdle = IdleLoad(3);
    const double textStart = TimedKey(&memo, viewport, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 60; ++i) SendKey(&memo, Qt::Key_Down);
    const double textEnd = TimedKey(&memo, viewport, Qt::Key_End, Qt::ControlModifier);
    std::printf("%-36s%9.2f ms  (to column %zu)\n", "End + repaint", end, endColumn);
    std::printf("%-36s%9.2f ms\n", "Home + repaint", home);
    std::printf("%-36s%9.2f ms\n", "Ctrl+Home from the line's end", textStart);
    std::printf("%-36s%9.2f ms\n", "Ctrl+End from the line's start", textEnd);
    std::printf(
        "idle, caret blinking: %.2f %% of a core on short lines, %.2f %% at the end of "
        "the long line\n",
        100 * shortIdle, 100 * longIdle);
    const double worst = std::max({end, home, textStart, textEnd});
    std::printf("target: End and Home on the long line within 50 ms: %s (worst %.2f ms)\n",
                worst <= 50 ? "met" : "NOT MET", worst);
    std::printf("target: no work while idle beyond the caret: %s (%.2f %% of a core)\n",
                longIdle <= 0.02 ? "met" : "NOT MET", 100 * longIdle);
}

int Run(const fs::path& saveFolder, int rounds, int keys, int argc, char** argv) {
    const fs::path windowFolder = PrepareWindowFolder(saveFolder);
    std::printf("== Window: %s (Memo3 from %s)\n", windowFolder.c_str(), saveFolder.c_str());

    const StartupFigures startup = MeasureStartup(windowFolder, rounds);
    std::printf("\n%-36s%12s %12s %12s\n", "", "best", "median", "worst");
    startup.total.Print("start-up until usable (total)");
    startup.processStart.Print("  process start until main()");
    startup.application.Print("  QApplication");
    startup.construct.Print("  TForm1 (FormCreate included)");
    startup.show.Print("  show until Memo3 painted, idle");
    const double saveMebibytes =
        static_cast<double>(fs::file_size(SaveFileOf(saveFolder))) / (1024.0 * 1024.0);
    const double peakMebibytes = startup.peakKilobytes / 1024.0;
    std::printf("target: usable within 0.3 s: %s\n",
                startup.total.Median() <= 300 ? "met" : "NOT MET");
    std::printf("target: peak RSS of the start-up %.1f MiB <= file + 64 MiB = %.1f MiB: %s\n",
                peakMebibytes, saveMebibytes + 64,
                peakMebibytes <= saveMebibytes + 64 ? "met" : "NOT MET");

    fs::current_path(windowFolder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    PrintingReporter reporter;
    tally::TForm1 window(&reporter);
    ShowUntilUsable(window);
    tally::TextArea* memo3 = Memo3Of(window);
    QWidget* viewport = memo3->viewport();
    memo3->setFocus();
    QCoreApplication::processEvents();

    Figures pageDown;
    for (int i = 0; i < 100; ++i) pageDown.Add(TimedKey(memo3, viewport, Qt::Key_PageDown, {}));
    const std::size_t afterPageDowns = memo3->FirstVisibleLine();
    const double toEnd = TimedKey(memo3, viewport, Qt::Key_End, Qt::ControlModifier);
    const std::size_t atEnd = memo3->FirstVisibleLine();
    const double toStart = TimedKey(memo3, viewport, Qt::Key_Home, Qt::ControlModifier);
    std::printf(
        "\nMemo3: %zu lines shown; first line in sight after the page downs %zu, after "
        "Ctrl+End %zu, after Ctrl+Home %zu\n",
        memo3->ShownLineCount(), afterPageDowns, atEnd, memo3->FirstVisibleLine());
    std::printf("%-36s%12s %12s %12s\n", "", "best", "median", "worst");
    pageDown.Print("page down + repaint");
    std::printf("%-36s%9.2f ms\n", "Ctrl+End + repaint", toEnd);
    std::printf("%-36s%9.2f ms\n", "Ctrl+Home + repaint", toStart);

    // The same run without a window, in this process, for comparison.
    PrintingReporter plainReporter;
    tally::GeneratorForm plain(plainReporter);
    if (!plain.FormCreate()) throw std::runtime_error("FormCreate failed without the window");
    QAction* configure1 = window.findChild<QAction*>(QStringLiteral("configure1"));
    if (!configure1) throw std::runtime_error("the window has no configure1 action");
    Figures menuRun, menuRunOnly, plainRun;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            EmptyFolder("out");
            const auto start = Clock::now();
            if ((turn == 0) == (round % 2 == 0)) {
                configure1->trigger();
                menuRunOnly.Add(MillisecondsSince(start));
                QCoreApplication::processEvents();
                window.repaint();
                menuRun.Add(MillisecondsSince(start));
            } else {
                if (!plain.configure1Click()) throw std::runtime_error("the run failed");
                plainRun.Add(MillisecondsSince(start));
            }
        }
    }
    if (reporter.count != 0) throw std::runtime_error("the run from the menu failed");
    std::printf("\nRuns into an emptied out/, %d of each, alternating\n", rounds);
    std::printf("%-36s%12s %12s %12s\n", "", "best", "median", "worst");
    menuRun.Print("from the menu, until repainted");
    menuRunOnly.Print("  of which configure1 itself");
    plainRun.Print("same run without a window");
    const double ratio = menuRun.Median() / plainRun.Median();
    std::printf("ratio menu / headless run: %.2f (medians); target <= 1.2: %s\n", ratio,
                ratio <= 1.2 ? "met" : "NOT MET");

    // Typing in the middle of the file, where an operator would look for a character.
    memo3->verticalScrollBar()->setValue(memo3->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const QPoint middle(20, viewport->height() / 2);
    QMouseEvent click(QEvent::MouseButtonPress, middle, viewport->mapToGlobal(middle),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, viewport->mapToGlobal(middle),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    QCoreApplication::processEvents();
    Figures typing;
    for (int i = 0; i < keys; ++i) {
        const QChar letter = QLatin1Char(static_cast<char>('a' + i % 26));
        typing.Add(TimedKey(memo3, viewport, Qt::Key_A + i % 26, {}, QString(letter)));
    }
    Figures erasing;
    for (int i = 0; i < keys; ++i) {
        erasing.Add(TimedKey(memo3, viewport, Qt::Key_Backspace, {}));
    }
    Figures newLine;
    for (int i = 0; i < 5; ++i) {
        newLine.Add(TimedKey(memo3, viewport, Qt::Key_Return, {}, QStringLiteral("\r")));
        erasing.Add(TimedKey(memo3, viewport, Qt::Key_Backspace, {}));
    }
    std::printf("\nTyping in Memo3 at line %zu\n", memo3->CaretLine());
    std::printf("%-36s%12s %12s %12s\n", "", "best", "median", "worst");
    typing.Print("character + repaint");
    erasing.Print("backspace + repaint");
    newLine.Print("return (splits a line) + repaint");
    const double worstKey = std::max({typing.Worst(), erasing.Worst(), newLine.Worst()});
    std::printf("target: every keystroke answered within 50 ms: %s (worst %.2f ms)\n",
                worstKey <= 50 ? "met" : "NOT MET", worstKey);

    // After the edit the run reads Memo3 as edited; shown for what it costs, not against a target.
    EmptyFolder("out");
    const auto start = Clock::now();
    configure1->trigger();
    QCoreApplication::processEvents();
    window.repaint();
    std::printf("\nrun from the menu after the edits: %.2f ms\n", MillisecondsSince(start));

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS of this process (window and a second form): %.1f MiB\n",
                usage.ru_maxrss / 1024.0);

    MeasureClipboard(memo3, saveMebibytes);
    MeasureLongLine(memo3->font(), memo3->size());
    return 0;
}

}  // namespace

// Qt's notes about the bare offscreen platform (no runtime folder, no size hints) say nothing
// about the program; anything else still reaches standard error.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths:")) ||
        message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    std::fprintf(stderr, "%s\n",
                 qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietMessages);
    try {
        if (argc == 3 && std::string(argv[1]) == "--startup-child") {
            return StartupChild(std::stoll(argv[2]), argc, argv);
        }
        fs::path saveFolder;
        int rounds = 5;
        int keys = 50;
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            if (i + 1 >= argc) throw std::runtime_error(argument + " needs a value");
            if (argument == "--dir") {
                saveFolder = argv[++i];
            } else if (argument == "--rounds") {
                rounds = std::stoi(argv[++i]);
            } else if (argument == "--keys") {
                keys = std::stoi(argv[++i]);
            } else {
                throw std::runtime_error("unknown argument " + argument);
            }
        }
        if (saveFolder.empty()) throw std::runtime_error("--dir <directory> is required");
        int qtArgc = 1;
        return Run(fs::absolute(saveFolder), rounds, keys, qtArgc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_window: %s\n", error.what());
        return 1;
    }
}
