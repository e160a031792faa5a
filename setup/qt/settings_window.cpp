/*
 * Builds the settings window from Qt widgets at the fixed places of setup_layout and ties them to
 * a SettingsBinding. What the operator does travels from a widget's signal, or from the event
 * handlers below, into binding_; the binding answers through the Show methods, which write its
 * state back into the widgets. Check boxes, buttons and fields sit in arrays indexed by their
 * control number, and the builders, ChainFocus and Connect rely on that shared numbering. The
 * controls must exist before ChainFocus and Connect run, and binding_.Create comes after both.
 */
#include "setup/qt/settings_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <algorithm>

#include "common/base/vocabulary.h"
#include "common/qt/edit_menu.h"
#include "common/qt/gauge_bar.h"
#include "common/qt/message_box.h"
#include "common/qt/text_area.h"
#include "common/qt/text_codec.h"
#include "common/qt/window_style.h"
#include "setup/core/window_layout.h"

namespace tally {

namespace {

namespace shape = setup_layout;

// The size is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToQRect(layout::Rect rect) { return {rect.left, rect.top, rect.width, rect.height}; }

const QString kApplicationTitle = FromUtf8(shape::kTitle);

QFont ControlFont() { return PixelFont(shape::kControlFont); }

// The stock glyph of a bitmap button: the nearest standard icon, or a second choice where the
// style has no picture for the first.
QIcon StockIcon(const QStyle* style, QStyle::StandardPixmap first, QStyle::StandardPixmap second) {
    QIcon icon = style->standardIcon(first);
    // An icon object can be non-null and still offer no picture in any size, so both tests are
    // needed before the second choice is taken.
    if (icon.isNull() || icon.availableSizes().isEmpty()) icon = style->standardIcon(second);
    return icon;
}

// A push button that shows keyboard focus also while it is the default button: Fusion draws a
// focused button and the default button with the same outline, so "Сформировать" looked the same
// with and without focus. The focus frame follows the style's own rule for when focus shows.
class FocusShowingButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    // The base class paints the whole button first, and the extra frame is added just for a
    // default button that has the focus. Any other button keeps the style's own focus drawing, so
    // no frame is drawn twice.
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!isDefault() || !hasFocus()) return;
        QStyleOptionButton button;
        initStyleOption(&button);
        QStyleOptionFocusRect focus;
        // Assigns the part that both option types share. It carries the button's state flags, from
        // which the style decides whether focus is to be shown; a fresh option would lack them.
        focus.QStyleOption::operator=(button);
        // The assignment also copied the rectangle of the whole button, so the narrower focus
        // rectangle has to be set after it.
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
        focus.backgroundColor = palette().color(QPalette::Button);
        QStylePainter painter(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    return label;
}

QFrame* MakeFrame(QWidget* parent, const QString& name, int shape, QRect geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(shape);
    frame->setLineWidth(1);
    frame->setGeometry(geometry);
    return frame;
}

// Joins kind and number into the object name by which a control can be found: "BitBtn" and 4 give
// "BitBtn4".
QString ControlName(const char* kind, int number) {
    return QString::fromLatin1(kind) + QString::number(number);
}

// The nearest standard icon to each stock glyph, and a second choice where the style has no
// picture for the first.
std::pair<QStyle::StandardPixmap, QStyle::StandardPixmap> StandardPixmaps(shape::Glyph glyph) {
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out a glyph added later. Ok leaves the switch and shares the final return with any value not
    // listed.
    switch (glyph) {
        case shape::Glyph::No:
            return {QStyle::SP_DialogNoButton, QStyle::SP_DialogCancelButton};
        case shape::Glyph::All:
            return {QStyle::SP_DialogYesToAllButton, QStyle::SP_DialogApplyButton};
        case shape::Glyph::Ignore:
            return {QStyle::SP_DialogIgnoreButton, QStyle::SP_MessageBoxWarning};
        case shape::Glyph::Retry:
            return {QStyle::SP_DialogRetryButton, QStyle::SP_BrowserReload};
        case shape::Glyph::Ok:
            break;
    }
    return {QStyle::SP_DialogOkButton, QStyle::SP_DialogApplyButton};
}

}  // namespace

// With no reporter given, the window makes its own message boxes and owns them; a reporter passed
// in is held by reference and must outlive the window. The members are initialised in the order
// the class declares them, messageBoxes_, reporter_, binding_, and each uses the one before it, so
// that order must stay.
SettingsWindow::SettingsWindow(MessageReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      messageBoxes_(reporter ? nullptr
                             : std::make_unique<MessageBoxReporter>(kApplicationTitle, this)),
      reporter_(reporter ? *reporter : *messageBoxes_),
      binding_(*this, reporter_) {
    setWindowTitle(FromUtf8(shape::kCaption));
    setFont(WindowFont());
    BuildSelectionControls();
    BuildSkillsPanel();
    BuildIgnoreListAndPaths();
    ChainFocus();
    Connect();
    FitOuterSize(*this, kOuterSize);
    CentreOnScreen();

    // Runs last because it may call any Show method, and several of them, such as ShowGauge and
    // ShowMemo3, use their control without a null check.
    binding_.Create();
    // The window is not on screen yet; Qt remembers the choice and gives the box the focus once
    // the window becomes active.
    checkBoxes_[1]->setFocus();
}

// The raw control pointers need no delete here: the controls are children of the window or of its
// panels, and Qt deletes children together with their parent.
SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::BuildSelectionControls() {
    const QFont controlFont = ControlFont();

    // Frames first, so that everything else lies on top of them.
    for (const shape::Bevel& bevel : shape::kBevels) {
        MakeFrame(this, FromUtf8(bevel.name), QFrame::Panel | QFrame::Sunken, ToQRect(bevel.rect));
    }

    label1_ = MakeLabel(this, FromUtf8(shape::kTitleText), PixelFont(shape::kTitleFont));
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The width is provisional, since FitOuterSize runs later in the constructor; resizeEvent
    // stretches the heading to the final width.
    label1_->setGeometry(0, 0, width(), shape::kTitleHeight);

    for (const shape::Caption& caption : shape::kCaptions) {
        QLabel* label = MakeLabel(this, FromUtf8(caption.text), controlFont);
        label->setObjectName(FromUtf8(caption.name));
        label->setWordWrap(caption.wrapped);
        label->setAlignment(caption.wrapped ? Qt::AlignLeft | Qt::AlignTop
                                            : Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(ToQRect(caption.rect));
    }

    BuildColumnBoxes(controlFont);

    comboBox1_ = new QComboBox(this);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->setEditable(false);
    comboBox1_->setGeometry(ToQRect(shape::kComboBox1));
    // Lets eventFilter see the focus arriving, which is what triggers EnterComboBox1. Without the
    // filter the list would not be rebuilt on entry.
    comboBox1_->installEventFilter(this);

    auto* switchBox = new QCheckBox(FromUtf8(shape::kSkillTableCaption), this);
    switchBox->setObjectName(ControlName("CheckBox", kSkillTableBox));
    switchBox->setFont(controlFont);
    switchBox->setGeometry(ToQRect(shape::kSkillTableSwitch));
    // Kept in the same array as the column and skill boxes, so Connect and ShowCheckBox serve the
    // switch without a case of its own.
    checkBoxes_[kSkillTableBox] = switchBox;

    BuildButtons(controlFont);
}

void SettingsWindow::BuildColumnBoxes(const QFont& controlFont) {
    for (int column = 0; column < kColumnCount; ++column) {
        // ColumnBox turns the zero-based column into the control number, which serves as object
        // name and array index alike. The StaticText beside it is numbered separately, from 1.
        const int number = ColumnBox(column);
        const layout::Rect place = shape::ColumnBoxPlace(column);
        const int top = place.top;
        auto* box = new QCheckBox(QString::fromLatin1(kColumnKeys[column]), this);
        box->setObjectName(ControlName("CheckBox", number));
        box->setFont(controlFont);
        box->setGeometry(ToQRect(place));
        checkBoxes_[static_cast<std::size_t>(number)] = box;

        QLabel* text = MakeLabel(this, QString::fromUtf8(ColumnLabels[column]), controlFont);
        text->setObjectName(ControlName("StaticText", column + 1));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label is made as wide as its text plus 2 spare pixels and placed to end at
        // kStaticTextRight. A text of 58 pixels gives a label of 60 that starts 60 pixels left of
        // that edge, so labels of different length line up on the right.
        const int textWidth = text->fontMetrics().horizontalAdvance(text->text()) + 2;
        text->setGeometry(shape::kStaticTextRight - textWidth, top, textWidth, place.height);
    }
}

void SettingsWindow::BuildButtons(const QFont& controlFont) {
    for (const shape::Button& place : shape::kButtons) {
        auto* button = new FocusShowingButton(FromUtf8(place.caption), this);
        button->setObjectName(ControlName("BitBtn", place.number));
        button->setFont(controlFont);
        const auto [glyph, secondGlyph] = StandardPixmaps(place.glyph);
        button->setIcon(StockIcon(style(), glyph, secondGlyph));
        button->setIconSize(QSize(16, 16));
        // Enter on a focused button presses that button; elsewhere the window hands it to
        // "Сформировать" (keyPressEvent), as a dialog's default button would take it.
        button->setAutoDefault(true);
        button->setGeometry(ToQRect(place.rect));
        // The number must lie between 1 and 5: the array has six slots, slot 0 stays empty, and
        // the index is not checked.
        bitBtns_[static_cast<std::size_t>(place.number)] = button;
    }
    // Done after the loop, when the button is sure to exist. Being the default is also what makes
    // FocusShowingButton add its own focus frame.
    bitBtns_[shape::kDefaultButton]->setDefault(true);
}

void SettingsWindow::BuildSkillsPanel() {
    const QFont controlFont = ControlFont();
    panel1_ = MakeFrame(this, QStringLiteral("Panel1"), QFrame::Panel | QFrame::Raised,
                        ToQRect(shape::kPanel1));
    panel1_->setAutoFillBackground(true);
    for (int skill = 0; skill < kSkillCount; ++skill) {
        const int number = SkillBox(skill);
        // The panel is the parent, so the box's place counts from the panel's corner and ShowPanel
        // hides or shows the boxes along with it.
        auto* box = new QCheckBox(QString::fromLatin1(kSkillList[skill]), panel1_);
        box->setObjectName(ControlName("CheckBox", number));
        box->setFont(controlFont);
        // The size hint depends on the font, so setFont has to come first; otherwise the place
        // would be worked out for a caption of another width.
        box->setGeometry(ToQRect(shape::SkillBoxPlace(skill, box->sizeHint().width())));
        checkBoxes_[static_cast<std::size_t>(number)] = box;
    }

    gauge1_ = new GaugeBar(this);
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge1_->setGeometry(ToQRect(shape::kGauge1));
}

// Makes the ignore list and the paths panel, both hidden until the binding asks for them through
// ShowMemo3 and ShowPanel. The text area works on the binding's own text and reports an edit
// through Memo3Edited, so no text is handed over here as it is for the path fields.
void SettingsWindow::BuildIgnoreListAndPaths() {
    const QFont controlFont = ControlFont();

    // Long lines wrap on screen only; the keys, the Russian context menu and the undo are those of
    // every text area.
    memo3_ = new TextArea(
        binding_.Memo3Text(), [this] { binding_.Memo3Edited(); }, this);
    memo3_->setObjectName(QStringLiteral("Memo3"));
    memo3_->setGeometry(ToQRect(shape::kMemo3));
    memo3_->SetWrapping(true);
    // Needed for the Escape case in eventFilter.
    memo3_->installEventFilter(this);
    memo3_->hide();

    panel2_ = MakeFrame(this, QStringLiteral("Panel2"), QFrame::Panel | QFrame::Raised,
                        ToQRect(shape::kPanel2));
    // A child widget without a filled background lets what lies beneath it show through, and this
    // panel covers other controls.
    panel2_->setAutoFillBackground(true);
    panel2_->hide();
    for (int number = 1; number <= kEditCount; ++number) {
        // Fields are numbered from 1 and the table from 0, so Edit1 takes kFields[0] and Edit6
        // takes kFields[5].
        const shape::Field& place = shape::kFields[number - 1];
        QLabel* label = MakeLabel(panel2_, FromUtf8(place.label), controlFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setGeometry(ToQRect(place.labelRect));
        auto* edit = new QLineEdit(panel2_);
        edit->setObjectName(ControlName("Edit", number));
        edit->setFont(controlFont);
        edit->setGeometry(ToQRect(place.editRect));
        edits_[static_cast<std::size_t>(number)] = edit;
    }

    // The two panels lie over the skills panel and the progress bar, the paths on top.
    memo3_->raise();
    panel2_->raise();
}

// Turns the layout's tab order into Qt's. The table names controls by kind and number, and the
// number counts just for the kinds kept in arrays. A stop must name a control that was built,
// since null entries are not filtered out.
void SettingsWindow::ChainFocus() {
    std::vector<QWidget*> chain;
    for (const shape::TabStop& stop : shape::kTabOrder) {
        const auto number = static_cast<std::size_t>(stop.number);
        switch (stop.kind) {
            case shape::Kind::CheckBox:
                chain.push_back(checkBoxes_[number]);
                break;
            case shape::Kind::BitBtn:
                chain.push_back(bitBtns_[number]);
                break;
            case shape::Kind::ComboBox:
                chain.push_back(comboBox1_);
                break;
            case shape::Kind::Memo3:
                chain.push_back(memo3_);
                break;
            case shape::Kind::Edit:
                chain.push_back(edits_[number]);
                break;
        }
    }
    // Links neighbours, so four stops take three calls. Writing i + 1 < size also copes with an
    // empty chain, where size - 1 would wrap round to a huge unsigned number.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void SettingsWindow::Connect() {
    for (std::size_t number = 0; number < checkBoxes_.size(); ++number) {
        QCheckBox* box = checkBoxes_[number];
        // Numbers that no builder used leave a null slot.
        if (box == nullptr) continue;
        // The number is captured by value because the loop variable is gone when the signal
        // arrives. The signal also fires when ShowCheckBox changes a box, so the binding then
        // hears its own value back.
        connect(box, &QCheckBox::toggled, this, [this, number](bool checked) {
            binding_.Check(static_cast<int>(number), checked);
        });
    }
    // Any change of the picked item that the window did not make itself is the operator's pick,
    // by mouse, arrow keys, wheel or typing.
    connect(comboBox1_, &QComboBox::currentIndexChanged, this,
            [this](int index) { binding_.PickComboBox1(index); });
    for (int number = 1; number <= kEditCount; ++number) {
        // textEdited reports the operator's typing but not setText, so what ShowEdit writes does
        // not return to the binding. The binding receives the text as CP1251 bytes.
        connect(edits_[static_cast<std::size_t>(number)], &QLineEdit::textEdited, this,
                [this, number](const QString& text) { binding_.Edit(number, EncodeCp1251(text)); });
    }
    // Starts at 1 because slot 0 is empty. There is no null check as for the check boxes, so each
    // of the buttons 1 to 5 has to be built.
    for (int button = 1; button < static_cast<int>(bitBtns_.size()); ++button) {
        connect(bitBtns_[static_cast<std::size_t>(button)], &QPushButton::clicked, this,
                [this, button] { binding_.Click(button); });
    }
}

void SettingsWindow::ShowCheckBox(int number, bool checked) {
    QCheckBox* box = checkBoxes_[static_cast<std::size_t>(number)];
    if (box != nullptr) box->setChecked(checked);
}

// Number 1 means the skills panel; any other number is taken as the paths panel.
void SettingsWindow::ShowPanel(int number, bool visible) {
    (number == 1 ? panel1_ : panel2_)->setVisible(visible);
}

void SettingsWindow::EnableSkillButtons(bool enabled) {
    bitBtns_[2]->setEnabled(enabled);
    bitBtns_[3]->setEnabled(enabled);
}

void SettingsWindow::ShowComboBox1(const std::vector<std::string>& items, int index) {
    QStringList wanted;
    for (const std::string& item : items) wanted.append(DecodeCp1251(item));
    QStringList shown;
    for (int i = 0; i < comboBox1_->count(); ++i) shown.append(comboBox1_->itemText(i));
    // The texts are compared first, so a list that has not changed keeps its entries and its
    // current index is not moved by a refill.
    if (wanted != shown) {
        comboBox1_->clear();
        comboBox1_->addItems(wanted);
    }
    // Comes after the refill, because clear and addItems move the current index themselves, to -1
    // and then to the first entry. An index of -1 leaves nothing picked.
    comboBox1_->setCurrentIndex(index);
}

void SettingsWindow::ShowGauge(int percent) { gauge1_->SetPercent(percent); }

void SettingsWindow::ShowMemo3(bool visible, bool replaced) {
    // When the binding has replaced the text, the area has to take it up from the top before it is
    // shown.
    if (replaced) memo3_->ShowFromTop();
    memo3_->setVisible(visible);
}

void SettingsWindow::ShowEdit(int number, const std::string& text) {
    edits_[static_cast<std::size_t>(number)]->setText(DecodeCp1251(text));
}

// Watches the sort field and the ignore list ahead of their own handling. The focus case merely
// looks on: it falls through to the base class, so the combo box still receives its event.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comboBox1_ && event->type() == QEvent::FocusIn) {
        // Entering the field, by mouse or keyboard, rebuilds it; its own popup closing and the
        // window becoming active again give it the focus back without entering it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            binding_.EnterComboBox1();
        }
    } else if (watched == memo3_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The ignore list takes Escape itself and does nothing with it.
        event->accept();
        // True ends the event here. Passed on, Escape could travel up to the window's
        // keyPressEvent and press the cancel button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window were not taken by the focused control.
    switch (event->key()) {
        case Qt::Key_Return:
        // Qt reports Enter on the number pad as a key of its own, so both are listed.
        case Qt::Key_Enter:
            bitBtns_[shape::kDefaultButton]->click();
            event->accept();
            return;
        case Qt::Key_Escape:
            bitBtns_[shape::kCancelButton]->click();  // a disabled button ignores it
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// The base class handles the event first, and its answer is returned unchanged whatever the
// fitting does.
bool SettingsWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The title bar and borders become known once the window manager has framed the window.
    if (event->type() == QEvent::Show || event->type() == QEvent::Move) {
        FitOuterSize(*this, kOuterSize);
    }
    return handled;
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the heading centred over the real inner width, which changes when FitOuterSize allows
    // for the window's frame.
    label1_->setGeometry(0, 0, width(), shape::kTitleHeight);
}

void SettingsWindow::CentreOnScreen() {
    const QScreen* screen = this->screen();
    // With no screen known, the window stays where the window system puts it.
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    // move places the corner of the frame, so half the outer size is the right offset. On a free
    // area of 1920 by 1040 at the origin the centre is (959, 519), and a window of 800 by 600
    // would go to (559, 219).
    move(available.center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2));
}

}  // namespace tally
