/*
 * Drives the settings window as an operator would, by clicks, keys and focus moves, and judges it
 * by the state of its widgets, the recorded messages and the bytes of its four files. Each test
 * gets freshly written files in a temporary current directory and a newly built window. Tests
 * often empty or replace a file behind the open window, so that its later content shows whether a
 * button wrote it. How focus arrives matters too: entering ComboBox1 rebuilds its list and drops
 * its pick.
 */
#include "setup/qt/settings_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/base/vocabulary.h"
#include "common/qt/gauge_bar.h"
#include "common/qt/text_area.h"
#include "tests/support/context_menu.h"
#include "tests/support/recording_reporter.h"

namespace {

using tally::SettingsWindow;

using tally::testing::RecordingReporter;

// Replaces the whole file. Without the Text flag the bytes go out unchanged, so "\r\n" stays two
// bytes on every system. The name is relative to the current directory that init sets, and a
// failed QVERIFY leaves only this helper, not the test that called it.
void Put(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Get(const QString& name) {
    QFile file(name);
    // The marker keeps a file that cannot be opened apart from an empty one, which several tests
    // expect.
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    return file.readAll();
}

// Types text as key presses carrying it, as a keyboard layout would send them; this reaches
// letters that QTest::keyClicks cannot (it sends Latin-1 only).
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // With Key_unknown the widget has only the event's text to go by. sendEvent delivers at
        // once, so the letter has been handled when the loop moves on.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Builds a skill.cfg with one line per skill, its name where the index divides by chosenEvery and
// "-" elsewhere. SkillFile(3) names skills 0, 3, 6 and so on up to 48, which is 17 of the 50; the
// tests count on that 17. chosenEvery is a divisor and must not be 0.
QByteArray SkillFile(int chosenEvery) {
    QByteArray bytes;
    for (int skill = 0; skill < tally::kSkillCount; ++skill) {
        bytes += skill % chosenEvery == 0 ? QByteArray(tally::kSkillList[skill].data()) : "-";
        bytes += "\r\n";
    }
    return bytes;
}

// The eleventh line, the sort column, says KARMA although STR is the first chosen column. A file
// the window has rewritten therefore differs from this one in that line.
const QByteArray kTop =
    "STR\r\n-\r\n-\r\nKARMA\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nKARMA\r\nskill\r\n";
// What "Сформировать" writes for kTop's boxes: the sort line is the first chosen column.
const QByteArray kWrittenTop =
    "STR\r\n-\r\n-\r\nKARMA\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nSTR\r\nskill\r\n";
const QByteArray kIgnore = "Old Tom\r\n\xC1\xEE\xF0\xE8\xF1";  // no final break
// Edit4 shows the fourth of these lines and Edit5 the fifth, so the order matters to the path
// field tests.
const QByteArray kSetup = "acc\r\nchars\r\nhtml.txt\r\n1\r\nC:\\www\\\r\nhtmlpl.txt\r\nfree\r\n";

// Qt Test runs the private slots as tests on a single object, with init and cleanup around each
// test and each data row. Helpers stay outside the slots section, or they would be run as tests
// themselves. A slot ending in _data fills the table for the test of the same name.
class SettingsWindowTest : public QObject {
    Q_OBJECT

  private:
    // Searches the window's whole widget tree by type and object name. A missing control ends the
    // run through qFatal, so callers need no null check. The window owns the result, which is gone
    // after cleanup.
    template <typename T>
    T* Control(const char* name) const {
        T* control = window_->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) qFatal("no control %s", name);
        return control;
    }
    QCheckBox* CheckBox(int number) const {
        return Control<QCheckBox>(("CheckBox" + std::to_string(number)).c_str());
    }
    // Reads the boxes themselves, so the count also works while they are hidden: with the table
    // switched off it is still 17.
    int CheckedSkillCount() const {
        int count = 0;
        for (int skill = 0; skill < tally::kSkillCount; ++skill) {
            count += CheckBox(tally::SkillBox(skill))->isChecked() ? 1 : 0;
        }
        return count;
    }
    // Focus moves as the operator's keys move it, so the sort field's entry runs as it would.
    void FocusByTab(QWidget* target) {
        // The limit of 100 steps ends the loop if the target is not in the tab order; the
        // comparison below then fails. On its way Tab may enter the sort field and drop its pick,
        // so tests that need the pick set the focus directly.
        for (int step = 0; step < 100 && QApplication::focusWidget() != target; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), target);
    }
    // Lists the object names in tab order, beginning with the control that has the focus, until
    // Tab comes back to it. The focus ends where it began, so a second call starts from the same
    // control. The limit of 200 names stops a cycle that misses its start.
    QStringList TabCycle() {
        QStringList names;
        QWidget* start = QApplication::focusWidget();
        do {
            names.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } while (QApplication::focusWidget() != start && names.size() < 200);
        return names;
    }

    // One directory serves the whole run, so whatever a test leaves in it beyond the four files
    // would reach the next test.
    QTemporaryDir directory_;
    QString previous_;
    // Declared before window_ and so destroyed after it, because the window is given a pointer to
    // it.
    RecordingReporter reporter_;
    std::unique_ptr<SettingsWindow> window_;

  private slots:
    void init() {
        QVERIFY(directory_.isValid());
        previous_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(directory_.path()));
        // The files come before the window, which takes its boxes from top.cfg and skill.cfg as it
        // opens.
        Put("top.cfg", kTop);
        Put("skill.cfg", SkillFile(3));
        Put("ignore.txt", kIgnore);
        Put("setup.txt", kSetup);
        // Cleared before the window is built, so that errors reported while it opens are still
        // there for a test to see.
        reporter_ = {};
        window_ = std::make_unique<SettingsWindow>(&reporter_);
        window_->show();
        window_->activateWindow();
        // QApplication::focusWidget() has a widget to return only while a window of the program is
        // active, and nearly every test relies on it.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() {
        // The window goes first, while its files and current directory still exist. The directory
        // is restored last because the names removed below are relative to it.
        window_.reset();
        for (const char* name : {"top.cfg", "skill.cfg", "ignore.txt", "setup.txt"}) {
            QFile::remove(QString::fromLatin1(name));
        }
        QDir::setCurrent(previous_);
    }

    void opensFixedWithCheckBox1Focused() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Zodod Ovo v1"));
        // No window manager frames the window here, so the outer size is the window's own.
        QCOMPARE(window_->frameGeometry().size(), QSize(540, 485));
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QVERIFY(!(window_->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window_->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(QApplication::focusWidget(), CheckBox(1));
        // The pick at opening is the first chosen column, not the KARMA of kTop's sort line.
        QCOMPARE(Control<QComboBox>("ComboBox1")->currentText(), QStringLiteral("STR"));
        QVERIFY(reporter_.errors.empty());
    }

    void theDefaultButtonShowsKeyboardFocus() {
        auto* form = Control<QPushButton>("BitBtn1");
        QVERIFY(form->isDefault());
        // CheckBox1 has the focus at this moment, so this is the button without it.
        const QImage unfocused = form->grab().toImage();
        // Tabbing back from the next button, as the operator reaches it by keyboard.
        Control<QPushButton>("BitBtn2")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form);
        // The button is the default in both pictures, so the default frame alone cannot account
        // for the difference checked next.
        QVERIFY(form->isDefault());
        QVERIFY(form->grab().toImage() != unfocused);
    }

    void tabOrderFollowsTheFormAndSkipsHiddenControls() {
        QStringList expected;
        // The two loops together cover boxes 1 to 60, and CheckBox63 follows directly: 61 and 62
        // are not in the cycle.
        for (int number = 1; number <= 10; ++number)
            expected << QStringLiteral("CheckBox%1").arg(number);
        for (int number = 11; number <= 60; ++number)
            expected << QStringLiteral("CheckBox%1").arg(number);
        expected << "CheckBox63"
                 << "BitBtn1"
                 << "BitBtn2"
                 << "BitBtn3"
                 << "ComboBox1"
                 << "BitBtn4";
        QStringList closed = expected;
        closed << "BitBtn5";
        QCOMPARE(TabCycle(), closed);

        // click() presses a button without moving the focus to it, so the next cycle starts at
        // CheckBox1 again.
        Control<QPushButton>("BitBtn4")->click();
        Control<QPushButton>("BitBtn5")->click();
        QStringList open = expected;
        open << "Memo3"
             << "BitBtn5"
             << "Edit1"
             << "Edit2"
             << "Edit3"
             << "Edit6"
             << "Edit4"
             << "Edit5";
        QCOMPARE(TabCycle(), open);

        // The switch off hides the skill boxes and disables the two buttons beside it.
        CheckBox(10)->click();
        QStringList switchedOff;
        for (const QString& name : open) {
            // "CheckBox" has eight letters, so mid(8) leaves the number: CheckBox11 gives 11 and
            // is dropped, CheckBox63 gives 63 and stays. Other names count as 0.
            const int number = name.startsWith("CheckBox") ? name.mid(8).toInt() : 0;
            if ((number >= 11 && number <= 60) || name == "BitBtn2" || name == "BitBtn3") continue;
            switchedOff << name;
        }
        QCOMPARE(TabCycle(), switchedOff);
    }

    void enterPressesFormWhereTheControlDoesNotTakeIt_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("column box") << "CheckBox4";
        QTest::newRow("skill box") << "CheckBox60";
        QTest::newRow("switch") << "CheckBox10";
        QTest::newRow("path field") << "Edit5";
    }
    void enterPressesFormWhereTheControlDoesNotTakeIt() {
        QFETCH(QString, control);
        Control<QPushButton>("BitBtn5")->click();
        // Emptied after the window has read it, so kWrittenTop can get there only if Return
        // pressed BitBtn1.
        Put("top.cfg", "");
        // Focused by mouse: tabbing there would pass the sort field and drop its pick.
        QWidget* target = window_->findChild<QWidget*>(control);
        target->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(Get("top.cfg"), kWrittenTop);
        QCOMPARE(Get("skill.cfg"), SkillFile(3));
        // The paths are written only by their own button.
        QCOMPARE(Get("setup.txt"), kSetup);
        // The panel still being open shows that Return did not press BitBtn5, which would have
        // closed it.
        QVERIFY(Control<QFrame>("Panel2")->isVisible());
    }

    void enterOnTheSortFieldPressesFormWhichAsksForAPick() {
        Put("top.cfg", "");
        QComboBox* sort = Control<QComboBox>("ComboBox1");
        FocusByTab(sort);
        // Entering the field rebuilt it and dropped the pick.
        QCOMPARE(sort->count(), 2);
        QCOMPARE(sort->currentText(), QString());
        QTest::keyClick(sort, Qt::Key_Enter);
        QCOMPARE(reporter_.notices,
                 std::vector<std::string>{std::string(tally::kChooseSortNotice)});
        // The notice came instead of a write: the file is as empty as the test left it.
        QCOMPARE(Get("top.cfg"), QByteArray());

        // With nothing picked the index is -1, so Down lands on the first item, STR. The form is
        // then accepted with the main Return key, where the refused attempt used the keypad's
        // Enter.
        QTest::keyClick(sort, Qt::Key_Down);
        QCOMPARE(sort->currentText(), QStringLiteral("STR"));
        QTest::keyClick(sort, Qt::Key_Return);
        QCOMPARE(Get("top.cfg"), kWrittenTop);
    }

    void enterOnAButtonPressesThatButton() {
        QPushButton* all = Control<QPushButton>("BitBtn3");
        FocusByTab(all);
        Put("top.cfg", "");
        // BitBtn1 is the default button, yet Return goes to the focused one: the skills are all
        // checked and top.cfg stays empty.
        QTest::keyClick(all, Qt::Key_Return);
        QCOMPARE(CheckedSkillCount(), 50);
        QCOMPARE(Get("top.cfg"), QByteArray());
    }

    void enterInTheIgnoreListStartsALine() {
        Control<QPushButton>("BitBtn4")->click();
        auto* memo = Control<tally::TextArea>("Memo3");
        FocusByTab(memo);
        // The list has no final break, so the caret now stands right after its last name and
        // Return has to add the break itself.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        Put("top.cfg", "");
        QTest::keyClick(memo, Qt::Key_Return);
        TypeText(memo, QStringLiteral("Ник"));
        QCOMPARE(Get("top.cfg"), QByteArray());
        Control<QPushButton>("BitBtn4")->click();
        // The second press of BitBtn4 closes the list and stores it. The three letters become
        // three bytes, one each in Windows-1251.
        QCOMPARE(Get("ignore.txt"), kIgnore + "\r\n\xCD\xE8\xEA");
    }

    void escapeUnchecksTheSkillsExceptInTheIgnoreList_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("skillsLeft");
        // 17 is the count from SkillFile(3), so here Escape changed nothing; the other rows expect
        // every skill cleared.
        QTest::newRow("ignore list") << "Memo3" << 17;
        QTest::newRow("column box") << "CheckBox2" << 0;
        QTest::newRow("path field") << "Edit1" << 0;
        QTest::newRow("sort field") << "ComboBox1" << 0;
        QTest::newRow("button") << "BitBtn5" << 0;
    }
    void escapeUnchecksTheSkillsExceptInTheIgnoreList() {
        QFETCH(QString, control);
        QFETCH(int, skillsLeft);
        QCOMPARE(CheckedSkillCount(), 17);
        // Both panels are opened because a hidden Memo3, Edit1 or BitBtn5 row could not be tested
        // alike: a control that is not visible does not get the focus.
        Control<QPushButton>("BitBtn4")->click();
        Control<QPushButton>("BitBtn5")->click();
        QWidget* target = window_->findChild<QWidget*>(control);
        target->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(CheckedSkillCount(), skillsLeft);
        // Escape clears skills only. The chosen column stays checked, and the path panel stays
        // open.
        QVERIFY(CheckBox(1)->isChecked());
        QVERIFY(Control<QFrame>("Panel2")->isVisible());
    }

    void escapeDoesNothingWithTheSkillsTableOff() {
        CheckBox(10)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(CheckBox(10), Qt::Key_Space);
        QVERIFY(!CheckBox(10)->isChecked());
        QVERIFY(!Control<QPushButton>("BitBtn2")->isEnabled());
        QVERIFY(!Control<QPushButton>("BitBtn3")->isEnabled());
        QVERIFY(!Control<QFrame>("Panel1")->isVisible());
        QTest::keyClick(CheckBox(10), Qt::Key_Escape);
        QCOMPARE(CheckedSkillCount(), 17);
        // Skill 0 is among those SkillFile(3) chooses. The editor behind the widgets is asked as
        // well, since the boxes alone would not show a choice lost there.
        QCOMPARE(window_->Editor().Checked(tally::SkillBox(0)), true);
    }

    void enteringTheSortFieldRebuildsItButItsPopupDoesNot() {
        QComboBox* sort = Control<QComboBox>("ComboBox1");
        // Adds DEX to STR and KARMA, which makes three items once the field is rebuilt. DEX lands
        // between them, in column order and not in the order of clicking.
        CheckBox(2)->click();
        QCOMPARE(sort->count(), 2);  // not yet: the field was not entered
        sort->setFocus(Qt::MouseFocusReason);
        QCOMPARE(sort->count(), 3);
        QCOMPARE(sort->itemText(1), QStringLiteral("DEX"));
        QCOMPARE(sort->currentIndex(), -1);

        QTest::keyClick(sort, Qt::Key_Down);
        QCOMPARE(sort->currentText(), QStringLiteral("STR"));
        sort->showPopup();
        sort->hidePopup();
        // Closing the popup hands the focus back to the field, possibly only after events have
        // run, hence the retrying comparison. If that return counted as entering the field, the
        // pick of STR would be lost.
        QTRY_COMPARE(QApplication::focusWidget(), sort);
        QCOMPARE(sort->currentText(), QStringLiteral("STR"));
        QCOMPARE(window_->Editor().ComboBox1Text(), "STR");
    }

    void panelsLieOverTheSkillsPanel() {
        QWidget* panel1 = Control<QFrame>("Panel1");
        auto* memo = Control<tally::TextArea>("Memo3");
        QWidget* panel2 = Control<QFrame>("Panel2");
        QVERIFY(!memo->isVisible());
        QVERIFY(!panel2->isVisible());
        // The points probed below follow from these rectangles. The memo covers y 24 to 456,
        // Panel2 176 to 424 and the gauge 443 to 454, so y 100 lies in the memo but not Panel2,
        // 300 in both, and 450 in the memo and the gauge.
        QCOMPARE(memo->geometry(), QRect(208, 24, 321, 433));
        QCOMPARE(panel2->geometry(), QRect(208, 176, 305, 249));
        QCOMPARE(Control<tally::GaugeBar>("Gauge1")->geometry(), QRect(208, 443, 321, 12));

        Control<QPushButton>("BitBtn4")->click();
        Control<QPushButton>("BitBtn5")->click();
        QVERIFY(memo->isVisible());
        QVERIFY(panel2->isVisible());
        QVERIFY(panel1->isVisible());
        // What the operator sees at a point is the topmost control there.
        const auto topmostAt = [&](QPoint point) {
            QWidget* child = window_->childAt(point);
            // childAt returns the innermost widget, such as a field inside Panel2. Climbing to the
            // window's direct child gives the panel or memo to compare with, or null where there
            // is no child.
            while (child != nullptr && child->parentWidget() != window_.get()) {
                child = child->parentWidget();
            }
            return child;
        };
        QCOMPARE(topmostAt(QPoint(250, 100)), memo);
        QCOMPARE(topmostAt(QPoint(250, 450)), memo);    // over the progress bar
        QCOMPARE(topmostAt(QPoint(250, 300)), panel2);  // over the ignore list

        Control<QPushButton>("BitBtn4")->click();
        QCOMPARE(topmostAt(QPoint(250, 100)), panel1);
        QCOMPARE(topmostAt(QPoint(250, 300)), panel2);
    }

    void pathFieldsShowAndStoreTheLinesAsTyped() {
        Control<QPushButton>("BitBtn5")->click();
        QLineEdit* outputDir = Control<QLineEdit>("Edit5");
        QCOMPARE(outputDir->text(), QStringLiteral("C:\\www\\"));
        QCOMPARE(Control<QLineEdit>("Edit4")->text(), QStringLiteral("1"));
        // Selecting first makes the typed path replace the old one.
        outputDir->selectAll();
        TypeText(outputDir, QStringLiteral("D:\\страницы"));
        Control<QPushButton>("BitBtn5")->click();
        // The new path has no closing backslash and none is added. Its Cyrillic letters are stored
        // as one byte each, and the other six lines come through unchanged.
        QCOMPARE(Get("setup.txt"),
                 QByteArray("acc\r\nchars\r\nhtml.txt\r\n1\r\nD:\\\xF1\xF2\xF0\xE0\xED\xE8\xF6\xFB"
                            "\r\nhtmlpl.txt\r\nfree\r\n"));
    }

    void progressBarShowsWhereAFailedWriteStopped() {
        auto* gauge = Control<tally::GaugeBar>("Gauge1");
        QCOMPARE(gauge->Percent(), 0);
        // The file must go before a directory can take its name. With a directory there, opening
        // skill.cfg for writing fails.
        QFile::remove("skill.cfg");
        QVERIFY(QDir().mkdir("skill.cfg"));
        Control<QPushButton>("BitBtn1")->click();
        QCOMPARE(reporter_.errors, std::vector<std::string>{"Cannot create file skill.cfg."});
        // Integer division makes this 85. The bar keeps the value it had reached and does not fall
        // back to 0.
        QCOMPARE(gauge->Percent(), 6 * 100 / 7);
        // cleanup removes files, not directories, and the next init could not write skill.cfg over
        // this one.
        QVERIFY(QDir().rmdir("skill.cfg"));
    }

    void editedIgnoreListKeepsTheBytesItWasEditedBackTo_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one empty line") << QByteArray("\r\n");
        QTest::newRow("no final break") << kIgnore;
        QTest::newRow("final break") << QByteArray("a\r\n\r\nb\r\n");
        QByteArray high;
        // The row built from this holds 128 high bytes, a break and the same 128 again, 258 bytes
        // in all. It would expose any byte that changes on its way through the text box.
        for (int byte = 0x80; byte <= 0xFF; ++byte) high.append(static_cast<char>(byte));
        QTest::newRow("every high byte, no-break space included") << high + "\r\n" + high;
    }
    // The ignore list offers the memo's Russian menu, which edits it as the keys would.
    void ignoreListHasTheMemosContextMenu() {
        // With an empty clipboard the paste entry is disabled, whatever the desktop held before.
        QGuiApplication::clipboard()->clear();
        Control<QPushButton>("BitBtn4")->click();
        auto* memo = Control<tally::TextArea>("Memo3");
        FocusByTab(memo);
        const QPoint inText(10, 8);
        auto seen = tally::testing::RightClickAndChoose(memo->viewport(), inText,
                                                        QStringLiteral("selectAll"));
        QCOMPARE(seen.captions, tally::testing::RussianEditMenu());
        // In the order of the captions: undo, cut, copy, paste, delete, select all. Nothing is
        // selected or edited yet, so only the last is offered. The states are noted before the
        // item is clicked.
        QCOMPARE(seen.enabled, (QList<bool>{false, false, false, false, false, true}));
        seen =
            tally::testing::RightClickAndChoose(memo->viewport(), inText, QStringLiteral("delete"));
        // With the whole text selected, cut, copy and delete are offered and select all no longer
        // is. Undo stays disabled because selecting is not an edit.
        QCOMPARE(seen.enabled, (QList<bool>{false, true, true, false, true, false}));
        QCOMPARE(memo->Editor().Text().Bytes(), std::string());
        tally::testing::RightClickAndChoose(memo->viewport(), inText, QStringLiteral("undo"));
        Control<QPushButton>("BitBtn4")->click();
        QCOMPARE(Get("ignore.txt"), kIgnore);
    }
    // A name longer than the box is wide goes on in the rows below, and is written back whole.
    void ignoreListWrapsLongLinesOnScreenOnly() {
        const QByteArray longName = QByteArray(60, 'x') + " " + QByteArray(60, 'y');
        // Written after the window opened, which is early enough: ignore.txt is read when BitBtn4
        // opens the list.
        Put("ignore.txt", "Juna\r\n" + longName + "\r\n");
        Control<QPushButton>("BitBtn4")->click();
        auto* memo = Control<tally::TextArea>("Memo3");
        QVERIFY(memo->isVisible());
        QCOMPARE(memo->horizontalScrollBar()->isVisible(), false);
        QVERIFY(memo->Editor().RowCount() >= 4);  // Juna, two rows or more, the empty last line
        FocusByTab(memo);
        // The caret starts on Juna. The first Down reaches the long name and the second moves
        // within it, so the line index, counted from 0, stays 1.
        QTest::keyClick(memo, Qt::Key_Down);
        QTest::keyClick(memo, Qt::Key_Down);
        QCOMPARE(memo->Editor().Caret().line, 1u);  // the second row of the long name
        QVERIFY(memo->Editor().Caret().column > 0);
        QTest::keyClick(memo, Qt::Key_Delete);
        Control<QPushButton>("BitBtn4")->click();
        QByteArray shorter = longName;
        // Delete takes the character after the caret and leaves the caret in place, so its column
        // still tells which character went. A break added by the wrapping would make the stored
        // file differ.
        shorter.remove(static_cast<qsizetype>(memo->Editor().Caret().column), 1);
        QCOMPARE(Get("ignore.txt"), "Juna\r\n" + shorter + "\r\n");
    }
    void editedIgnoreListKeepsTheBytesItWasEditedBackTo() {
        QFETCH(QByteArray, bytes);
        Put("ignore.txt", bytes);
        Control<QPushButton>("BitBtn4")->click();
        auto* memo = Control<tally::TextArea>("Memo3");
        FocusByTab(memo);
        // The end of the text is where a missing or extra final break would show.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        // An edit undone by hand still counts as an edit: the text is taken from the box.
        QTest::keyClick(memo, Qt::Key_X);
        QTest::keyClick(memo, Qt::Key_Backspace);
        Control<QPushButton>("BitBtn4")->click();
        QVERIFY(!memo->isVisible());
        QCOMPARE(Get("ignore.txt"), bytes);
    }
};

}  // namespace

// Supplies main with a QApplication and runs the slots. The generated moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
