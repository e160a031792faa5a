// The table of key and mouse cases (tests/support/editor_cases.h) against the Qt text area, under
// Qt's offscreen platform; the Windows area meets the same table under Wine.
#include "common/qt/text_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <cmath>
#include <memory>

#include "tests/support/editor_cases.h"

namespace tally::testing {
namespace {

// Has no default branch, so a compiler that warns about switches can point out a key added to
// EditorKey and not mapped here. Other leaves the switch and becomes Key_unknown.
Qt::Key QtKeyOf(EditorKey key) {
    switch (key) {
        case EditorKey::Left:
            return Qt::Key_Left;
        case EditorKey::Right:
            return Qt::Key_Right;
        case EditorKey::Up:
            return Qt::Key_Up;
        case EditorKey::Down:
            return Qt::Key_Down;
        case EditorKey::PageUp:
            return Qt::Key_PageUp;
        case EditorKey::PageDown:
            return Qt::Key_PageDown;
        case EditorKey::Home:
            return Qt::Key_Home;
        case EditorKey::End:
            return Qt::Key_End;
        case EditorKey::Return:
            return Qt::Key_Return;
        case EditorKey::Backspace:
            return Qt::Key_Backspace;
        case EditorKey::Delete:
            return Qt::Key_Delete;
        case EditorKey::Insert:
            return Qt::Key_Insert;
        case EditorKey::A:
            return Qt::Key_A;
        case EditorKey::C:
            return Qt::Key_C;
        case EditorKey::V:
            return Qt::Key_V;
        case EditorKey::X:
            return Qt::Key_X;
        case EditorKey::Y:
            return Qt::Key_Y;
        case EditorKey::Z:
            return Qt::Key_Z;
        case EditorKey::Other:
            break;
    }
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtModifiersOf(KeyModifiers modifiers) {
    Qt::KeyboardModifiers qt;
    if (modifiers.shift) qt |= Qt::ShiftModifier;
    if (modifiers.control) qt |= Qt::ControlModifier;
    if (modifiers.alt) qt |= Qt::AltModifier;
    return qt;
}

// Where the area draws a place: on its line's middle, at its left edge.
QPoint PointOf(TextEditor& editor, LineList::Place place) {
    // XOf counts from the start of the line's text, so the margin is added and the sideways scroll
    // taken off to get a place in the viewport.
    const double x = editor.Metrics().leftMargin + editor.XOf(place) - editor.ScrollX();
    // Half a line down keeps the click clear of the edge shared with the line above.
    const double y = editor.LineTop(place.line) + editor.Metrics().lineHeight / 2;
    return {static_cast<int>(std::lround(x)), static_cast<int>(y)};
}

// Plays one step of a case on the area. Keys go to the area itself, mouse clicks to its viewport,
// since the points from PointOf are measured there.
void Send(TextArea& area, const EditorStep& step) {
    TextEditor& editor = area.Editor();
    switch (step.kind) {
        case EditorStep::Kind::Key:
            return QTest::keyClick(&area, QtKeyOf(step.key), QtModifiersOf(step.modifiers));
        case EditorStep::Kind::Type:
            // A character a key, as a keyboard brings them (QTest's own typing is Latin-1 only).
            for (const QChar character : QString::fromUtf8(step.text)) {
                // The key code is 0, so the character travels in the event's text alone. A QChar
                // is one UTF-16 unit, so a character beyond the first 65536 would come as two
                // presses.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
                // sendEvent returns after the event has been handled, which is why the event can
                // live on the stack.
                QApplication::sendEvent(&area, &press);
            }
            return;
        case EditorStep::Kind::Click:
            return QTest::mouseClick(area.viewport(), Qt::LeftButton, QtModifiersOf(step.modifiers),
                                     PointOf(editor, step.at));
        case EditorStep::Kind::DoubleClick:
            // A double click is sent without modifiers, whatever the step holds.
            return QTest::mouseDClick(area.viewport(), Qt::LeftButton, Qt::NoModifier,
                                      PointOf(editor, step.at));
    }
}

class QtTextArea : public ::testing::TestWithParam<EditorCase> {};

TEST_P(QtTextArea, DoesWhatTheOperatorAsks) {
    const EditorCase& c = GetParam();
    // The area works on this list in place, and the test reads the outcome from it. The list and
    // the counter are declared before the area so that they outlive it.
    LineList text = LineList::FromBytes(c.before);
    int edits = 0;
    TextArea area(text, [&edits] { ++edits; });
    // A fixed size keeps steps that depend on how much text fits in view the same from run to run.
    area.resize(300, 100);
    area.show();
    area.activateWindow();
    area.setFocus();
    for (const EditorStep& step : c.steps) Send(area, step);
    EXPECT_EQ(text.Bytes(), c.after);
    EXPECT_EQ(area.Editor().Anchor(), c.anchor);
    EXPECT_EQ(area.Editor().Caret(), c.caret);
    // Compares whether the area reported an edit, not how often, so a case may cause several
    // reports.
    EXPECT_EQ(edits > 0, c.edited);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtTextArea, ::testing::ValuesIn(EditorCases()));

}  // namespace
}  // namespace tally::testing

int main(int argc, char** argv) {
    // Qt needs the application object before a widget is made, and it lives here until the tests
    // are done. It also takes Qt's own arguments out of argv before GoogleTest reads the rest.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
