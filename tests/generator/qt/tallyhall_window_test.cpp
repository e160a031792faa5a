// The generator's window under Qt's offscreen platform, in a working directory of its own.
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventList>
#include <memory>
#include <string>
#include <vector>

#include "common/qt/text_area.h"
#include "common/qt/text_codec.h"
#include "generator/core/form.h"
#include "generator/qt/main_window.h"
#include "tests/support/context_menu.h"
#include "tests/support/recording_reporter.h"

namespace tally {
namespace {

using testing::MenuSeen;
using testing::RecordingReporter;
using testing::RightClickAndChoose;

// Writes the bytes as given, with no text mode, so the CR LF pairs reach the disk unchanged. A
// failed check returns from this helper alone: it marks the test as failed, but the caller goes
// on.
void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Finished long ago, as a save the game server wrote: a file changed a moment before the
    // window loads it makes the load wait for a writer that may go on with it.
    file.flush();
    // The flush has to come first: bytes still held in QFile's buffer would be written at close
    // and move the modification time back to now.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                     QFileDevice::FileModificationTime);
}

// A file that cannot be opened gives the text "(missing)", so a comparison tells it from an empty
// file, which gives an empty array.
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    return file.readAll();
}

QByteArray SetupText(const char* autoFlag) {
    return QByteArray("accounts.scp\r\nchars.scp\r\nhtml.txt\r\n") + autoFlag +
           "\r\nout/\r\nhtmlpl.txt\r\nfree text\r\n";
}

// Two characters, far enough apart that the keys of one are out of the other's reach.
QByteArray Characters() {
    return "[WORLDCHAR c_man]\r\nCREATE=1\r\nSERIAL=2\r\nNAME=Alpha\r\nSTR=50\r\nMagery=1000\r\n" +
           QByteArray("FLAGS=0\r\n").repeated(80) +
           "[WORLDCHAR c_woman]\r\nCREATE=1\r\nSERIAL=3\r\nNAME=Beta\r\nSTR=60\r\n[EOF]\r\n";
}

// Finds the label by its object name at any depth below the window. The result is used at once, so
// the name has to be that of a label the window has.
QString LabelText(QWidget& window, const char* name) {
    return window.findChild<QLabel*>(name)->text();
}

// The window keeps ownership, so the pointer is good while the window lives. A name that matches
// no text area gives null.
TextArea* Memo(QWidget& window, const char* name) { return window.findChild<TextArea*>(name); }

// Runs the item's handler without opening a menu. The handler has finished when trigger() returns,
// so tests look at files and areas on the next line.
void Trigger(QWidget& window, const char* item) { window.findChild<QAction*>(item)->trigger(); }

// Ctrl+Home, then down to line.
void GoToLine(QWidget* memo, int line) {
    // Starting from the top makes the result independent of where the caret was. Lines count from
    // 0 and the caret ends in column 0, so typing afterwards goes in front of the line's text.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i) QTest::keyClick(memo, Qt::Key_Down);
}

// A text area of its own over a form's Memo2, shown.
struct ShownArea {
    // The view edits the list held in this same object, and its callback captures this, so the
    // object has to stay where it was built; tests keep it as a local variable.
    explicit ShownArea(RecordingReporter&, const QByteArray& bytes)
        : text(LineList::FromBytes(bytes.toStdString())) {
        view = std::make_unique<TextArea>(text, [this] { ++edits; });
        // Small enough that the 200 lines of the drag test cannot all be visible, which leaves it
        // room to scroll.
        view->resize(300, 100);
        view->show();
        view->activateWindow();
        view->setFocus();
    }
    // What the list would save, breaks included, rather than what the view shows.
    QByteArray Bytes() const { return QByteArray::fromStdString(text.Bytes()); }

    // Declared before view, so it is destroyed after it: the view never outlives the list it works
    // on.
    LineList text;
    int edits = 0;
    std::unique_ptr<TextArea> view;
};

// A press or a move of the mouse with the left button held.
void SendMouse(QWidget* viewport, QEvent::Type type, QPoint at) {
    // Built by hand so that the point may lie outside the viewport, such as 40 pixels below it.
    // The global position is derived from the same point, and a release reports no button as still
    // held.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    // Delivered straight to the viewport and handled before the call returns, so the caller can
    // check the effect at once. sendEvent does not take ownership, which lets the event live on
    // the stack.
    QApplication::sendEvent(viewport, &event);
}

}  // namespace

// QTest runs the private slots as tests, with init before and cleanup after each of them and each
// data row. init fills a fresh directory and makes it current; a test then changes files if it
// needs to and builds its window, which reads them by relative name while it is constructed. Files
// meant for start-up therefore have to be written before the window exists. The windows are locals
// of the tests, so they are gone before cleanup removes the directory.
class TallyhallWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startUpShowsSettingsAndFiles();
    void windowKeepsItsFixedPlaces();
    void menuItemsRunTheirHandlers();
    void typedOutputDirectoryRedirectsTheNextRun();
    void gaugePaintsDuringTheRun();
    void automaticModeRunsAndCloses();
    void otherSwitchLeavesTheWindowOpen();
    void missingSetupReachesTheReporter();
    // Not a test itself: QTest finds it by its _data suffix and calls it to fill the table for the
    // slot of the same name.
    void editingKeepsShownTextAndBytesEqual_data();
    void editingKeepsShownTextAndBytesEqual();
    void typedCyrillicIsStoredAsItsByte();
    void reloadedAreasStartAtTheirTopLine();
    void charactersWithoutAPageAreListedInABoxThatWaitsForNobody();
    void loadsAndRunsStartANewHistoryOfTheAreasTheyReplace();
    void aRunReadsUndoneEditsAsTheTextWasBefore();
    void copiedTextIsTheSelectionInUnicode();
    void contextMenuOffersTheMemosCommands();
    void dragBeyondAnEdgeScrollsWhileThePointerIsHeld();

  private:
    // Held by pointer so that init can make a new directory for each test and cleanup can delete
    // it, with its files, at a set moment.
    std::unique_ptr<QTemporaryDir> directory_;
    QString startDirectory_;
    // Shared by the tests and emptied in init. It outlives the windows that are given its address.
    RecordingReporter reporter_;
};

void TallyhallWindowTest::reloadedAreasStartAtTheirTopLine() {
    // Forty lines in place of the usual two, so that Memo2 has something to scroll. They are
    // written before the window is built, since that is when it first loads the file.
    WriteFile("accounts.scp", QByteArray("[ACCOUNT admin]\r\nPLEVEL=7\r\n").repeated(20));
    TForm1 window(&reporter_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const char* reloaded[] = {"Memo1", "Memo2", "Memo3"};
    for (const char* name : reloaded) {
        TextArea* memo = Memo(window, name);
        memo->setFocus();
        // Moves the caret and the scroll position away from the start; without that the checks
        // after the reload would hold even if it reset nothing.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QVERIFY2(memo->FirstVisibleLine() > 0, name);  // the text is longer than the area
    }
    // One item reloads all three areas, so they are moved first in one loop and checked in a
    // second.
    Trigger(window, "reload1");
    for (const char* name : reloaded) {
        TextArea* memo = Memo(window, name);
        QCOMPARE(memo->FirstVisibleLine(), 0u);
        QCOMPARE(memo->CaretLine(), 0u);
        QCOMPARE(memo->CaretColumn(), 0u);
    }
}

void TallyhallWindowTest::charactersWithoutAPageAreListedInABoxThatWaitsForNobody() {
    // The "/" cannot be part of a file name, so this character gets no page. Eighty filler lines
    // keep the sections of Characters() out of the 50 lines that are searched after his header.
    WriteFile("chars.scp", "[WORLDCHAR c_man]\r\nSERIAL=1\r\nP=1\r\nNAME=a/b\r\nSTR=9\r\n" +
                               QByteArray("FLAGS=0\r\n").repeated(80) + Characters());
    // No reporter given: the window's own boxes, as the operator meets them.
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Trigger(window, "configure1");  // returns: the box does not wait for the operator
    QCOMPARE(ReadFile("out/Alpha.html").isEmpty(), false);
    // Lacking a page does not cost him his row in the ranking: his name still stands in a table
    // cell.
    QVERIFY(ReadFile("out/TOP.html").contains("<tr><td>a/b</td>"));
    auto* box = window.findChild<QMessageBox*>("warnings");
    QVERIFY(box != nullptr);
    // Still visible after the handler has returned, which together with the next check shows that
    // the box was opened without blocking the run or the window.
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Tallyhall"));
    // The box says it in Russian; standard error, where scripts look, in English.
    QCOMPARE(box->text(), QStringLiteral("Нет страницы для a/b: в имени есть \"/\""));
    box->close();
}

// A run rebuilds the page areas and a load replaces an area's text: their undo then has nothing
// to bring back, while the areas nothing replaced keep theirs.
void TallyhallWindowTest::loadsAndRunsStartANewHistoryOfTheAreasTheyReplace() {
    TForm1 window(&reporter_);
    TextArea* memo1 = Memo(window, "Memo1");
    TextArea* memo5 = Memo(window, "Memo5");
    GoToLine(memo1, 6);
    QTest::keyClicks(memo1, "x");
    GoToLine(memo5, 0);
    QTest::keyClicks(memo5, "<!-- y -->");
    Trigger(window, "configure1");
    QVERIFY(reporter_.errors.empty());

    // Taken after the run, so it is the rebuilt page. The undo below must leave it as it is,
    // rather than bring back the template or the typed comment.
    const QString page = memo5->ShownLine(0);
    QTest::keyClick(memo5, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo5->ShownLine(0), page);
    QVERIFY(!memo5->Editor().CanUndo());
    QVERIFY(!Memo(window, "Memo4")->Editor().CanUndo());

    // Takes back the x typed before the run: Memo1 was not replaced, so its history is still
    // there.
    QTest::keyClick(memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo1->ShownLine(6), QStringLiteral("free text"));
    QTest::keyClicks(memo1, "z");
    // Now Memo1 is replaced as well. The z was never saved, so the area goes back to the text on
    // disk and the undo that follows finds nothing to do.
    Trigger(window, "reload1");
    QTest::keyClick(memo1, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!memo1->Editor().CanUndo());
    QCOMPARE(QByteArray::fromStdString(window.Form().Memo(Area::Memo1).Bytes()), SetupText("1"));
}

// Undoing gives back the bytes the save file was loaded with, which a run then searches as such.
void TallyhallWindowTest::aRunReadsUndoneEditsAsTheTextWasBefore() {
    TForm1 window(&reporter_);
    Trigger(window, "configure1");
    // The ranking from the untouched text is the reference for the second run.
    const QByteArray ranked = ReadFile("out/TOP.html");
    QVERIFY(ranked.contains("Beta"));
    TextArea* memo3 = Memo(window, "Memo3");
    memo3->setFocus();
    GoToLine(memo3, 86);  // Beta's header
    QTest::keyClick(memo3, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo3, Qt::Key_Delete);
    QVERIFY(!window.Form().Memo(Area::Memo3).Line(86).starts_with("[WORLDCHAR"));
    // A second and much larger edit: the whole text becomes a single x. Two undo steps are now
    // needed to get back to the loaded bytes.
    QTest::keyClick(memo3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo3, "x");
    // The two undo keys are used one after the other: Ctrl+Z takes back the x, Alt+Backspace the
    // deleted header.
    QTest::keyClick(memo3, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(memo3, Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(QByteArray::fromStdString(window.Form().Memo(Area::Memo3).Bytes()), Characters());
    // The list has its loaded bytes again, besides having a text equal to them.
    QVERIFY(window.Form().Memo(Area::Memo3).LoadedBytes().has_value());
    // Without this the file of the first run could satisfy the comparison even if the second run
    // wrote nothing.
    QVERIFY(QFile::remove("out/TOP.html"));
    Trigger(window, "configure1");
    QCOMPARE(ReadFile("out/TOP.html"), ranked);
    QVERIFY(reporter_.errors.empty());
}

void TallyhallWindowTest::copiedTextIsTheSelectionInUnicode() {
    // The list holds one byte per letter in Windows-1251 with CR LF breaks. The clipboard is
    // expected to hold Unicode with plain LF, so both are converted on the way out.
    ShownArea area(reporter_, "\xC6\xE8\xE7\xED\xFC\r\nx\r\n");  // "Жизнь"
    QTest::keyClick(area.view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area.view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Жизнь\nx\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Ы\nё"));
    // The selection made by Ctrl+A is still in force after the copy, so the paste replaces the
    // whole text. LF comes back as CR LF, and each letter as one byte.
    QTest::keyClick(area.view.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area.Bytes(), QByteArray("\xDB\r\n\xB8"));
    // One undo takes back the paste together with the removal of the text it replaced.
    QTest::keyClick(area.view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(area.Bytes(), QByteArray("\xC6\xE8\xE7\xED\xFC\r\nx\r\n"));
}

void TallyhallWindowTest::contextMenuOffersTheMemosCommands() {
    ShownArea area(reporter_, "alpha beta\r\n");
    QVERIFY(QTest::qWaitForWindowExposed(area.view.get()));
    TextArea& view = *area.view;
    // Text on the clipboard from the start makes paste available when the menu is first opened.
    // The cut below replaces it with "beta".
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(&view, Qt::Key_End);
    // Ctrl+Shift+Left from the end goes back one word, from column 10 to column 6, and leaves the
    // blank unselected.
    QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);  // "beta"
    const QPoint inSelection(40, 8);

    MenuSeen seen = RightClickAndChoose(view.viewport(), inSelection, QStringLiteral("cut"));
    QCOMPARE(seen.captions, testing::RussianEditMenu());
    // The states are those the menu had when it opened, before the choice was carried out. Nothing
    // has been edited yet, so the undo entry is off.
    QCOMPARE(seen.enabled, (QList<bool>{false, true, true, true, true, true}));
    QCOMPARE(area.Bytes(), QByteArray("alpha \r\n"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));

    seen = RightClickAndChoose(view.viewport(), inSelection, QStringLiteral("undo"));
    // After the cut there is something to undo but no selection, so undo is on and the entries
    // that need a selection are off. Paste and select all stay on.
    QCOMPARE(seen.enabled, (QList<bool>{true, false, false, true, false, true}));
    QCOMPARE(area.Bytes(), QByteArray("alpha beta\r\n"));
    QCOMPARE(view.Editor().SelectionStart(), (LineList::Place{0, 6}));  // "beta" put back, selected

    RightClickAndChoose(view.viewport(), inSelection, QStringLiteral("selectAll"));
    // The clipboard holds "beta" from the cut. It replaces the final break too, because select all
    // includes it.
    RightClickAndChoose(view.viewport(), inSelection, QStringLiteral("paste"));
    QCOMPARE(area.Bytes(), QByteArray("beta"));
    RightClickAndChoose(view.viewport(), inSelection, QStringLiteral("selectAll"));
    RightClickAndChoose(view.viewport(), inSelection, QStringLiteral("delete"));
    QCOMPARE(area.Bytes(), QByteArray());
}

// The selection goes on growing, line by line, while the pointer is held below the area and
// nothing moves; above it, it shrinks back; once released, nothing scrolls.
void TallyhallWindowTest::dragBeyondAnEdgeScrollsWhileThePointerIsHeld() {
    QByteArray lines;
    for (int i = 0; i < 200; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
    ShownArea area(reporter_, lines);
    QVERIFY(QTest::qWaitForWindowExposed(area.view.get()));
    TextArea& view = *area.view;
    QWidget* viewport = view.viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, QPoint(3, 5));
    const LineList::Place anchor = view.Editor().Anchor();
    QCOMPARE(anchor.line, 0u);

    SendMouse(viewport, QEvent::MouseMove, QPoint(20, viewport->height() + 40));
    // Lets the event loop run while no further mouse event is sent. One move scrolls the area by
    // 30 lines or more, so the scrolling has to go on by itself.
    QTRY_VERIFY(view.FirstVisibleLine() >= 30);
    QCOMPARE(view.Editor().Anchor(), anchor);
    // The caret follows the scrolling, so it has to lie within the visible lines: from the first
    // visible line up to, but not including, first plus count.
    QVERIFY(view.CaretLine() >= view.FirstVisibleLine());
    QVERIFY(view.CaretLine() < view.FirstVisibleLine() + view.VisibleLineCount());

    // Turns the direction round without a release, so the same drag goes on with the same anchor.
    SendMouse(viewport, QEvent::MouseMove, QPoint(20, -10));
    const std::size_t lowest = view.FirstVisibleLine();
    // The first visible line has to move up by more than 10 lines, again from a single move of the
    // mouse.
    QTRY_VERIFY(view.FirstVisibleLine() + 10 < lowest);
    QCOMPARE(view.CaretLine(), view.FirstVisibleLine());

    SendMouse(viewport, QEvent::MouseButtonRelease, QPoint(20, -10));
    const std::size_t released = view.FirstVisibleLine();
    // Four scroll intervals give a drag that had not ended at the release time to show itself by
    // moving the first visible line.
    QTest::qWait(4 * TextEditor::kDragScrollIntervalMs);
    QCOMPARE(view.FirstVisibleLine(), released);
    QCOMPARE(view.Editor().Anchor(), anchor);
}

void TallyhallWindowTest::init() {
    reporter_.errors.clear();
    // Noted before the change of directory, since cleanup has to go back there.
    startDirectory_ = QDir::currentPath();
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    // Done before any file is written: the names here and in the window are relative, so all of
    // them land in the temporary directory.
    QVERIFY(QDir::setCurrent(directory_->path()));
    QVERIFY(QDir().mkdir("out"));
    WriteFile("setup.txt", SetupText("1"));
    WriteFile("accounts.scp", "[ACCOUNT admin]\r\nPLEVEL=7\r\n");
    WriteFile("chars.scp", Characters());
    WriteFile("top.cfg",
              "STR\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nSKILL SUM\r\n-\r\nSTR\r\nskill\r\n");
    QByteArray skills;
    for (int k = 0; k < 50; ++k) skills += k == 25 ? "Magery\r\n" : "-\r\n";
    WriteFile("skill.cfg", skills);
    // No lines at all, so no character is left out. A file with one empty line would be different,
    // as that line can match an empty name.
    WriteFile("ignore.txt", "");
    WriteFile("html.txt", "<html><body><table>\r\n");
    WriteFile("htmlpl.txt", "<html><body><table>\r\n");
}

void TallyhallWindowTest::cleanup() {
    // Left before it is deleted, since some platforms refuse to remove the current directory, and
    // the next init would otherwise note a directory that is gone as its start.
    QDir::setCurrent(startDirectory_);
    directory_.reset();
}

void TallyhallWindowTest::startUpShowsSettingsAndFiles() {
    TForm1 window(&reporter_);
    QVERIFY(reporter_.errors.empty());
    QCOMPARE(LabelText(window, "Label1"), QStringLiteral("Файл настроек:"));
    QCOMPARE(LabelText(window, "Label2"), QStringLiteral("accounts.scp"));
    QCOMPARE(LabelText(window, "Label3"), QStringLiteral("chars.scp"));
    QCOMPARE(LabelText(window, "Label4"), QStringLiteral("html.txt"));
    QCOMPARE(LabelText(window, "Label5"), QStringLiteral("1"));
    QCOMPARE(LabelText(window, "Label6"), QStringLiteral("htmlpl.txt"));
    QCOMPARE(LabelText(window, "Label7"), QStringLiteral("free text"));

    TextArea* memo3 = Memo(window, "Memo3");
    QCOMPARE(memo3->FirstVisibleLine(), 0u);
    QCOMPARE(memo3->ShownLine(0), QStringLiteral("[WORLDCHAR c_man]"));
    QCOMPARE(memo3->ShownLine(89), QStringLiteral("NAME=Beta"));
    QCOMPARE(memo3->ShownLineCount(), 93u);  // 92 lines and the empty one after the break
    QCOMPARE(Memo(window, "Memo1")->ShownLine(4), QStringLiteral("out/"));
    QCOMPARE(Memo(window, "Memo2")->ShownLine(0), QStringLiteral("[ACCOUNT admin]"));
    QCOMPARE(Memo(window, "Memo4")->ShownLine(0), QStringLiteral("<html><body><table>"));
    QCOMPARE(Memo(window, "Memo5")->ShownLine(0), QStringLiteral("<html><body><table>"));

    // Scrolling to the end shows the last lines.
    QTest::keyClick(memo3, Qt::Key_End, Qt::ControlModifier);
    // The first visible line plus the number of visible ones gives the total, so the last line
    // sits at the bottom with no empty space below it.
    QCOMPARE(memo3->FirstVisibleLine() + memo3->VisibleLineCount(), memo3->ShownLineCount());
}

void TallyhallWindowTest::windowKeepsItsFixedPlaces() {
    TForm1 window(&reporter_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Zaz e3.0"));
    QCOMPARE(window.frameGeometry().size(), QSize(540, 370));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.pos(), QPoint(194, 114));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    // Places are in the client area, below the menu bar.
    const int menuHeight = window.menuBar()->height();
    QVERIFY(menuHeight > 0);
    const auto clientRect = [&](const char* name) {
        QWidget* control = window.findChild<QWidget*>(name);
        // mapTo counts from the window's corner, which includes the menu bar, so its height is
        // taken off. A control at y = menuHeight + 16 is reported at 16.
        return QRect(control->mapTo(&window, QPoint(0, 0)) - QPoint(0, menuHeight),
                     control->size());
    };
    QCOMPARE(clientRect("Memo1"), QRect(0, 16, 273, 65));
    QCOMPARE(clientRect("Memo3"), QRect(0, 224, 529, 97));
    QCOMPARE(clientRect("Memo5"), QRect(280, 104, 249, 97));
    QCOMPARE(clientRect("Gauge1"), QRect(280, 204, 249, 17));
    QCOMPARE(clientRect("Label5").topLeft(), QPoint(128, 0));
    QCOMPARE(clientRect("Label6").topLeft(), QPoint(280, 88));
}

void TallyhallWindowTest::menuItemsRunTheirHandlers() {
    TForm1 window(&reporter_);
    TextArea* memo5 = Memo(window, "Memo5");
    GoToLine(memo5, 0);
    QTest::keyClicks(memo5, "<!-- x -->");
    Trigger(window, "save3");
    QCOMPARE(ReadFile("htmlpl.txt"), QByteArray("<!-- x --><html><body><table>\r\n"));

    WriteFile("htmlpl.txt", "<p>\r\n");
    // The file was changed behind the window's back, so the new first line can only have come from
    // a fresh read.
    Trigger(window, "load2");
    QCOMPARE(memo5->ShownLine(0), QStringLiteral("<p>"));

    WriteFile("chars.scp", "[WORLDCHAR c_ghost_man]\r\n[EOF]\r\n");
    Trigger(window, "reload1");
    QCOMPARE(Memo(window, "Memo3")->ShownLine(0), QStringLiteral("[WORLDCHAR c_ghost_man]"));
    // Two lines in the file and the empty one after the final break.
    QCOMPARE(Memo(window, "Memo3")->ShownLineCount(), 3u);
    QVERIFY(reporter_.errors.empty());
}

void TallyhallWindowTest::typedOutputDirectoryRedirectsTheNextRun() {
    TForm1 window(&reporter_);
    window.show();
    // Made before the run, so that the typed directory exists when the pages are written.
    QVERIFY(QDir().mkdir("elsewhere"));
    TextArea* memo1 = Memo(window, "Memo1");
    GoToLine(memo1, 4);
    // Selects "out/" from column 0 without its break, so typing replaces the directory and the
    // other setup lines keep their places.
    QTest::keyClick(memo1, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(memo1, "elsewhere/");
    Trigger(window, "configure1");

    QVERIFY(reporter_.errors.empty());
    QVERIFY(QFile::exists("elsewhere/TOP.html"));
    QVERIFY(QFile::exists("elsewhere/Alpha.html"));
    QVERIFY(QFile::exists("elsewhere/Beta.html"));
    // The run takes its directory from the text in Memo1, not from the saved file, so nothing goes
    // to the old place.
    QVERIFY(!QFile::exists("out/TOP.html"));
    QCOMPARE(ReadFile("setup.txt"), SetupText("1"));  // typed, not saved

    // Two rows: the bar ends full.
    auto* gauge = window.findChild<QWidget*>("Gauge1");
    // grab() renders the widget into an image. Black 2 pixels from the left edge and close to the
    // right one, at half height, shows a bar filled from end to end.
    const QImage image = gauge->grab().toImage();
    QCOMPARE(image.pixelColor(2, image.height() / 2), QColor(Qt::black));
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() / 2), QColor(Qt::black));
}

// A run holds the event loop, so only a paint made at once shows the progress.
void TallyhallWindowTest::gaugePaintsDuringTheRun() {
    class PaintCounter : public QObject {
      public:
        // Counts and returns false, so the gauge still receives the event and paints itself.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
        int paints = 0;
    };
    TForm1 window(&reporter_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Delivers the paints still pending from show() before the counter is installed, so that they
    // are not counted as progress.
    QCoreApplication::processEvents();
    PaintCounter counter;
    window.findChild<QWidget*>("Gauge1")->installEventFilter(&counter);
    Trigger(window, "configure1");
    // No event loop ran between the trigger and this check, so a paint counted here was made
    // inside the run.
    QVERIFY(counter.paints > 0);
}

void TallyhallWindowTest::automaticModeRunsAndCloses() {
    WriteFile("setup.txt", SetupText("0"));
    TForm1 window(&reporter_);
    window.show();
    // The window starts and closes by itself once events are handled, so the test runs the event
    // loop until it has gone.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(reporter_.errors.empty());
    QVERIFY(QFile::exists("out/TOP.html"));
}

void TallyhallWindowTest::otherSwitchLeavesTheWindowOpen() {
    TForm1 window(&reporter_);
    window.show();
    // Waits until the timer has gone off. Checking straight after show() would prove nothing, as
    // the window would not yet have acted on the switch.
    QTRY_VERIFY(!window.Form().TimerArmed());
    QVERIFY(window.isVisible());
    QVERIFY(!QFile::exists("out/TOP.html"));
}

void TallyhallWindowTest::missingSetupReachesTheReporter() {
    QVERIFY(QFile::remove("setup.txt"));
    TForm1 window(&reporter_);
    // One message and no more: without the setup file the names of the others are unknown, so no
    // further load is tried or reported.
    QCOMPARE(reporter_.errors, std::vector<std::string>{"Cannot open file setup.txt."});
    // Labels and areas that were not filled still show their own names.
    QCOMPARE(LabelText(window, "Label5"), QStringLiteral("Label5"));
    QCOMPARE(Memo(window, "Memo3")->ShownLine(0), QStringLiteral("Memo3"));
}

void TallyhallWindowTest::editingKeepsShownTextAndBytesEqual_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QByteArray>("after");
    // A key with its modifiers, or text typed.
    struct Step {
        // Both constructors convert implicitly, so a list can mix a bare key, a {key, modifiers}
        // pair and a typed string.
        Step(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
            : key(key), modifiers(modifiers) {}
        Step(const char* typed) : typed(QString::fromUtf8(typed)) {}
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers;
        QString typed;
    };
    const auto keys = [](std::initializer_list<Step> steps) {
        QTestEventList events;
        for (const Step& step : steps) {
            // Empty text marks a step as a key, so a step cannot be an empty string: it would be
            // sent as Key_unknown.
            if (step.typed.isEmpty()) {
                events.addKeyClick(step.key, step.modifiers);
            } else {
                events.addKeyClicks(step.typed);
            }
        }
        return events;
    };
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

    // "a" CR LF is shown as two lines, the second of them empty and with no bytes of its own until
    // something is typed there.
    QTest::newRow("typing on the line after a final break makes it real")
        << QByteArray("a\r\n") << keys({{Qt::Key_End, control}, "x"}) << QByteArray("a\r\nx");
    QTest::newRow("enter at the end of a text without a final break adds one")
        << QByteArray("a\r\nb") << keys({{Qt::Key_End, control}, Qt::Key_Return})
        << QByteArray("a\r\nb\r\n");
    QTest::newRow("enter on the line after a final break")
        << QByteArray("a\r\n") << keys({{Qt::Key_End, control}, Qt::Key_Return})
        << QByteArray("a\r\n\r\n");
    QTest::newRow("backspace on the line after a final break removes the break")
        << QByteArray("a\r\n") << keys({{Qt::Key_End, control}, Qt::Key_Backspace})
        << QByteArray("a");
    // Deleting the b leaves an empty last line, whose bytes are the same as those of a text that
    // ends in a break.
    QTest::newRow("emptying the last line leaves a final break")
        << QByteArray("a\r\nb") << keys({{Qt::Key_End, control}, Qt::Key_Backspace})
        << QByteArray("a\r\n");
    QTest::newRow("backspace at a line start joins the lines")
        << QByteArray("ab\r\ncd\r\n") << keys({Qt::Key_Down, Qt::Key_Backspace})
        << QByteArray("abcd\r\n");
    QTest::newRow("delete at the end of the last line takes the final break")
        << QByteArray("a\r\n") << keys({Qt::Key_End, Qt::Key_Delete}) << QByteArray("a");
    QTest::newRow("enter splits a line")
        << QByteArray("abcd") << keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Return})
        << QByteArray("ab\r\ncd");
    QTest::newRow("typing into an empty text")
        << QByteArray() << keys({"xy", Qt::Key_Return}) << QByteArray("xy\r\n");
    QTest::newRow("select all and delete empties the text")
        << QByteArray("a\r\nb\r\n") << keys({{Qt::Key_A, control}, Qt::Key_Delete}) << QByteArray();
    QTest::newRow("typing replaces a selection across lines")
        << QByteArray("abc\r\nabc\r\n") << keys({Qt::Key_Right, {Qt::Key_Down, shift}, "X"})
        << QByteArray("aXbc\r\n");
    QTest::newRow("cut and paste move text")
        << QByteArray("abc")
        << keys({{Qt::Key_End, shift}, {Qt::Key_X, control}, "Z", {Qt::Key_V, control}})
        << QByteArray("Zabc");
    QTest::newRow("pasting lines inserts them") << QByteArray("ab\r\ncd")
                                                << keys({{Qt::Key_Down, shift},
                                                         {Qt::Key_C, control},
                                                         {Qt::Key_End, control},
                                                         {Qt::Key_V, control}})
                                                << QByteArray("ab\r\ncdab\r\n");
    QTest::newRow("home and end within a line")
        << QByteArray("abc\r\ndef")
        << keys({Qt::Key_Down, Qt::Key_Up, Qt::Key_End, "X", Qt::Key_Home, "Y"})
        << QByteArray("YabcX\r\ndef");
    // The first line mixes bytes above 0x7F with a control byte. An edit on the second line has to
    // leave it byte for byte the same.
    QTest::newRow("bytes of other lines stay as they were")
        << QByteArray("\x80\x98\xFF\x01\r\nz") << keys({Qt::Key_Down, "y"})
        << QByteArray("\x80\x98\xFF\x01\r\nyz");

    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("ctrl+z undoes a run of typing")
        << QByteArray("ab\r\n") << keys({Qt::Key_End, "xyz", {Qt::Key_Z, control}})
        << QByteArray("ab\r\n");
    // Moving the caret ends a run of typing, so x and y are two steps. The undos go from "xayb" to
    // "xab" to "ab", and the two redo keys bring back one step each.
    QTest::newRow("ctrl+y and ctrl+shift+z redo") << QByteArray("ab")
                                                  << keys({"x",
                                                           Qt::Key_Right,
                                                           "y",
                                                           {Qt::Key_Z, control},
                                                           {Qt::Key_Z, control},
                                                           {Qt::Key_Y, control},
                                                           {Qt::Key_Z, control | shift}})
                                                  << QByteArray("xayb");
    // The first Alt+Backspace has nothing to undo and must leave the selected line alone. Delete
    // then removes it, and the second Alt+Backspace brings it back although another line is
    // selected.
    QTest::newRow("alt+backspace undoes, and never deletes a selection")
        << QByteArray("ab\r\ncd\r\n")
        << keys({{Qt::Key_Down, shift},
                 {Qt::Key_Backspace, alt},
                 Qt::Key_Delete,
                 {Qt::Key_Down, shift},
                 {Qt::Key_Backspace, alt}})
        << QByteArray("ab\r\ncd\r\n");
    // The two presses remove ", three" and stop before "two", so the comma is not joined to the
    // word in front of it.
    QTest::newRow("ctrl+backspace deletes the word before the caret")
        << QByteArray("one two, three")
        << keys({Qt::Key_End, {Qt::Key_Backspace, control}, {Qt::Key_Backspace, control}})
        << QByteArray("one two");
    QTest::newRow("ctrl+delete deletes the word after the caret")
        << QByteArray("one two, three")
        << keys({{Qt::Key_Delete, control}, {Qt::Key_Delete, control}}) << QByteArray(", three");
    // Edits spanning many lines rebuild the list from its bytes in one pass.
    QByteArray forty;
    // The expected rest: line0 and line21 to line39, as the selection below covers line1 to
    // line20.
    QByteArray kept = "line0\r\n";
    for (int i = 0; i < 40; ++i) {
        forty += "line" + QByteArray::number(i) + "\r\n";
        if (i > 20) kept += "line" + QByteArray::number(i) + "\r\n";
    }
    QTest::newRow("select all of many lines and type")
        << forty << keys({{Qt::Key_A, control}, "x"}) << QByteArray("x");
    QTestEventList middle = keys({Qt::Key_Down});
    for (int i = 0; i < 20; ++i) middle.addKeyClick(Qt::Key_Down, shift);
    middle.addKeyClick(Qt::Key_Delete);
    QTest::newRow("delete many lines in the middle") << forty << middle << kept;
    // A copy, so the undo added to it does not change the keys of the row before.
    QTestEventList undone = middle;
    undone.addKeyClick(Qt::Key_Z, control);
    QTest::newRow("undo brings the many lines back") << forty << undone << forty;
}

// The text the area shows, joined by CR LF, is always the text the list would save.
void TallyhallWindowTest::editingKeepsShownTextAndBytesEqual() {
    QFETCH(QByteArray, before);
    QFETCH(QTestEventList, keys);
    QFETCH(QByteArray, after);
    LineList text = LineList::FromBytes(before.toStdString());
    TextArea view(text, nullptr);
    view.resize(300, 100);
    // The keys go straight to the widget, which is why it need not be shown.
    keys.simulate(&view);

    const std::string bytes = text.Bytes();
    QCOMPARE(QByteArray::fromStdString(bytes), after);
    QStringList shown;
    // The empty line after a final break is among the shown lines, so joining "a" and "" gives "a"
    // CR LF again, the same as the stored text.
    for (std::size_t i = 0; i < view.ShownLineCount(); ++i) shown << view.ShownLine(i);
    QCOMPARE(shown.join(QStringLiteral("\r\n")), DecodeCp1251(bytes));
}

void TallyhallWindowTest::typedCyrillicIsStoredAsItsByte() {
    // An eighth line, index 7, is added to the usual seven and is already in the file when the
    // window loads it.
    WriteFile("setup.txt", SetupText("1") + "\xC6\xE8\xE7\xED\xFC\r\n");  // "Жизнь"
    TForm1 window(&reporter_);
    TextArea* memo1 = Memo(window, "Memo1");
    QCOMPARE(memo1->ShownLine(7), QStringLiteral("Жизнь"));
    GoToLine(memo1, 7);
    QTest::keyClick(memo1, Qt::Key_End);
    // QTest's key clicks derive the text from an ASCII key, which a Cyrillic letter does not have,
    // so the event is sent with its text given and no real key.
    QTest::sendKeyEvent(QTest::Click, memo1, Qt::Key_unknown, QStringLiteral("Ы"), Qt::NoModifier);
    Trigger(window, "save1");
    QCOMPARE(ReadFile("setup.txt"), SetupText("1") + "\xC6\xE8\xE7\xED\xFC\xDB\r\n");
    QVERIFY(reporter_.errors.empty());
}

}  // namespace tally

int main(int argc, char* argv[]) {
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin. A value from the environment is kept, so the tests can also be run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);  // the automatic mode closes its window
    tally::TallyhallWindowTest test;
    // qExec returns the number of failed tests, so the exit status is 0 when they all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tallyhall_window_test.moc"
