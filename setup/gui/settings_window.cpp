#include "setup/gui/settings_window.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <algorithm>

#include "common/vocabulary.h"
#include "common/widgets/edit_menu.h"
#include "common/widgets/gauge_bar.h"
#include "common/widgets/message_box.h"
#include "common/widgets/plain_text.h"
#include "common/widgets/text_codec.h"
#include "common/widgets/window_style.h"

namespace tally {

namespace {

const QString kApplicationTitle = QStringLiteral("Tallyset");

// "Liberation Serif" has the metrics of "Times New Roman", which the controls and labels use.
QFont ControlFont() {
    QFont font(QStringLiteral("Liberation Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(13);
    return font;
}

QFont TitleFont() {
    QFont font = ControlFont();
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The stock glyph of a bitmap button: the nearest standard icon, or a second choice where the
// style has no picture for the first.
QIcon StockIcon(const QStyle* style, QStyle::StandardPixmap first, QStyle::StandardPixmap second) {
    // A style may return a null icon or one without sizes; either would leave the button without a
    // picture, so both lead to the second choice.
    QIcon icon = style->standardIcon(first);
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
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!isDefault() || !hasFocus()) return;
        QStyleOptionButton button;
        initStyleOption(&button);
        QStyleOptionFocusRect focus;
        // Copies only the part common to all style options, which brings the state flags a style
        // consults before it shows focus. The copy also overwrites the rectangle, so the focus
        // rectangle must be set after it.
        focus.QStyleOption::operator=(button);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
        focus.backgroundColor = palette().color(QPalette::Button);
        QStylePainter painter(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

// The parent owns the label. The font is set here, before a caller measures the text: the column
// labels take their width from fontMetrics.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    return label;
}

QFrame* MakeFrame(QWidget* parent, const char* name, int shape, QRect geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(shape);
    frame->setLineWidth(1);
    frame->setGeometry(geometry);
    return frame;
}

QString ControlName(const char* kind, int number) {
    return QString::fromLatin1(kind) + QString::number(number);
}

// The places of the selection side's fixed controls, in the order they are made.
struct FramePlace {
    const char* name;
    QRect geometry;
};
constexpr FramePlace kBevelPlaces[] = {
    {"Bevel1", QRect(0, 40, 201, 185)},
    {"Bevel3", QRect(0, 232, 201, 65)},
    {"Bevel2", QRect(0, 304, 201, 89)},
};

struct CaptionPlace {
    const char* name;
    const char16_t* text;
    Qt::Alignment alignment;
    bool wrapped;
    QRect geometry;
};
constexpr CaptionPlace kCaptionPlaces[] = {
    {"Label2", u"Основная таблица", Qt::AlignLeft | Qt::AlignVCenter, false, QRect(0, 24, 101, 15)},
    {"Label3", u"Поле, по которому будет производиться сортировка", Qt::AlignLeft | Qt::AlignTop,
     true, QRect(8, 240, 149, 30)},
};

struct ButtonPlace {
    int number;
    const char16_t* caption;
    QStyle::StandardPixmap glyph;
    QStyle::StandardPixmap secondGlyph;
    QRect geometry;
};
constexpr ButtonPlace kButtonPlaces[] = {
    {2, u"Снять всё", QStyle::SP_DialogNoButton, QStyle::SP_DialogCancelButton,
     QRect(32, 336, 137, 25)},
    {3, u"Установить всё", QStyle::SP_DialogYesToAllButton, QStyle::SP_DialogApplyButton,
     QRect(32, 360, 137, 25)},
    {4, u"Игнор лист", QStyle::SP_DialogIgnoreButton, QStyle::SP_MessageBoxWarning,
     QRect(-8, 400, 105, 25)},
    {5, u"Пути", QStyle::SP_DialogRetryButton, QStyle::SP_BrowserReload, QRect(104, 400, 97, 25)},
    {1, u"Сформировать", QStyle::SP_DialogOkButton, QStyle::SP_DialogApplyButton,
     QRect(40, 432, 131, 25)},
};

}  // namespace

SettingsWindow::SettingsWindow(MessageReporter* reporter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      messageBoxes_(reporter ? nullptr
                             : std::make_unique<MessageBoxReporter>(kApplicationTitle, this)),
      reporter_(reporter ? *reporter : *messageBoxes_),
      editor_(*this) {
    setWindowTitle(QStringLiteral("Zodod Ovo v1"));
    setFont(WindowFont());
    BuildSelectionControls();
    BuildSkillsPanel();
    BuildIgnoreListAndPaths();
    ChainFocus();
    Connect();
    FitOuterSize(*this, kOuterSize);
    CentreOnScreen();

    editor_.FormCreate();
    ShowEditorState();
    checkBoxes_[1]->setFocus();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::BuildSelectionControls() {
    const QFont controlFont = ControlFont();

    // Frames first, so that everything else lies on top of them.
    for (const FramePlace& place : kBevelPlaces) {
        MakeFrame(this, place.name, QFrame::Panel | QFrame::Sunken, place.geometry);
    }

    label1_ = MakeLabel(this, QStringLiteral("Выберите то, что хотите видеть в своём рейтинге."),
                        TitleFont());
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1_->setGeometry(0, 0, width(), 19);

    for (const CaptionPlace& place : kCaptionPlaces) {
        QLabel* label = MakeLabel(this, QString::fromUtf16(place.text), controlFont);
        label->setObjectName(QString::fromLatin1(place.name));
        label->setWordWrap(place.wrapped);
        label->setAlignment(place.alignment);
        label->setGeometry(place.geometry);
    }

    for (int column = 0; column < kColumnCount; ++column) {
        const int number = ColumnBox(column);
        const int top = 48 + 16 * column;
        auto* box = new QCheckBox(QString::fromLatin1(kColumnKeys[column]), this);
        box->setObjectName(ControlName("CheckBox", number));
        box->setFont(controlFont);
        box->setGeometry(8, top, 97, 17);
        checkBoxes_[static_cast<std::size_t>(number)] = box;

        QLabel* text = MakeLabel(this, QString::fromUtf8(ColumnLabels[column]), controlFont);
        text->setObjectName(ControlName("StaticText", column + 1));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int textWidth = text->fontMetrics().horizontalAdvance(text->text()) + 2;
        text->setGeometry(196 - textWidth, top, textWidth, 17);
    }

    comboBox1_ = new QComboBox(this);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->setEditable(false);
    comboBox1_->setGeometry(8, 272, 145, 21);
    comboBox1_->installEventFilter(this);

    auto* switchBox = new QCheckBox(QStringLiteral("Таблица скиллов"), this);
    switchBox->setObjectName(ControlName("CheckBox", kSkillTableBox));
    switchBox->setFont(controlFont);
    switchBox->setGeometry(8, 312, 137, 17);
    checkBoxes_[kSkillTableBox] = switchBox;

    for (const ButtonPlace& place : kButtonPlaces) {
        auto* button = new FocusShowingButton(QString::fromUtf16(place.caption), this);
        button->setObjectName(ControlName("BitBtn", place.number));
        button->setFont(controlFont);
        button->setIcon(StockIcon(style(), place.glyph, place.secondGlyph));
        button->setIconSize(QSize(16, 16));
        // Enter on a focused button presses that button; elsewhere the window hands it to
        // "Сформировать" (keyPressEvent), as a dialog's default button would take it.
        button->setAutoDefault(true);
        button->setGeometry(place.geometry);
        bitBtns_[static_cast<std::size_t>(place.number)] = button;
    }
    bitBtns_[1]->setDefault(true);
}

void SettingsWindow::BuildSkillsPanel() {
    const QFont controlFont = ControlFont();
    panel1_ = MakeFrame(this, "Panel1", QFrame::Panel | QFrame::Raised, QRect(208, 24, 321, 417));
    panel1_->setAutoFillBackground(true);
    constexpr int kPerColumn = kSkillCount / 2;
    for (int skill = 0; skill < kSkillCount; ++skill) {
        const int number = SkillBox(skill);
        auto* box = new QCheckBox(QString::fromLatin1(kSkillList[skill]), panel1_);
        box->setObjectName(ControlName("CheckBox", number));
        box->setFont(controlFont);
        // The longest names need more than the usual 97 pixels beside this style's wider
        // indicator; the room up to the next column is theirs.
        const int left = skill < kPerColumn ? 8 : 168;
        const int room = (skill < kPerColumn ? 168 : panel1_->width()) - left - 8;
        const int width = std::clamp(box->sizeHint().width(), 97, room);
        box->setGeometry(left, 8 + 16 * (skill % kPerColumn), width, 17);
        checkBoxes_[static_cast<std::size_t>(number)] = box;
    }

    gauge1_ = new GaugeBar(this);
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge1_->setGeometry(208, 443, 321, 12);
}

void SettingsWindow::BuildIgnoreListAndPaths() {
    const QFont controlFont = ControlFont();

    memo3_ = new QPlainTextEdit(this);
    memo3_->setObjectName(QStringLiteral("Memo3"));
    memo3_->setGeometry(208, 24, 321, 433);
    memo3_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo3_->setTabChangesFocus(true);
    memo3_->installEventFilter(this);
    memo3_->hide();
    // The memo's own menu, in Russian, rather than the toolkit's.
    memo3_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo3_, &QPlainTextEdit::customContextMenuRequested, this,
            [this](QPoint at) { ShowIgnoreListMenu(memo3_->viewport()->mapToGlobal(at)); });

    panel2_ = MakeFrame(this, "Panel2", QFrame::Panel | QFrame::Raised, QRect(208, 176, 305, 249));
    panel2_->setAutoFillBackground(true);
    panel2_->hide();
    struct FieldPlace {
        const char16_t* label;
        QRect labelGeometry;
        QRect editGeometry;
    };
    const FieldPlace fields[kEditCount] = {
        {u"Путь к файлу sphereaccu.scp", QRect(8, 8, 289, 15), QRect(8, 24, 289, 23)},
        {u"Путь к файлу spherechars.scp", QRect(8, 48, 289, 15), QRect(8, 64, 289, 23)},
        {u"Путь к файлу html.txt", QRect(8, 88, 289, 15), QRect(8, 104, 289, 23)},
        {u"1/0 автоматическое формирование статистики и выход из программы", QRect(8, 128, 199, 30),
         QRect(208, 130, 86, 23)},
        {u"Полный путь куда формировать файлы статистики", QRect(8, 160, 289, 15),
         QRect(8, 176, 289, 23)},
        {u"Путь к файлу htmlpl.txt", QRect(8, 200, 289, 15), QRect(8, 216, 289, 23)},
    };
    for (int number = 1; number <= kEditCount; ++number) {
        const FieldPlace& place = fields[number - 1];
        QLabel* label = MakeLabel(panel2_, QString::fromUtf16(place.label), controlFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setGeometry(place.labelGeometry);
        auto* edit = new QLineEdit(panel2_);
        edit->setObjectName(ControlName("Edit", number));
        edit->setFont(controlFont);
        edit->setGeometry(place.editGeometry);
        edits_[static_cast<std::size_t>(number)] = edit;
    }

    // The two panels lie over the skills panel and the progress bar, the paths on top.
    memo3_->raise();
    panel2_->raise();
}

void SettingsWindow::ChainFocus() {
    std::vector<QWidget*> chain;
    for (int number = 1; number <= 9; ++number) chain.push_back(checkBoxes_[number]);
    chain.push_back(checkBoxes_[kSkillTableBox]);
    for (int skill = 0; skill < kSkillCount; ++skill) chain.push_back(checkBoxes_[SkillBox(skill)]);
    chain.push_back(checkBoxes_[kLastColumnBox]);
    for (const int number : {1, 2, 3}) chain.push_back(bitBtns_[number]);
    chain.push_back(comboBox1_);
    chain.push_back(bitBtns_[4]);
    chain.push_back(memo3_);
    chain.push_back(bitBtns_[5]);
    for (const int number : {1, 2, 3, 6, 4, 5}) chain.push_back(edits_[number]);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void SettingsWindow::Connect() {
    for (std::size_t number = 0; number < checkBoxes_.size(); ++number) {
        QCheckBox* box = checkBoxes_[number];
        if (box == nullptr) continue;
        connect(box, &QCheckBox::toggled, this, [this, number](bool checked) {
            // ShowEditorState sets the boxes with setChecked, which emits toggled too; without
            // this test such a change would start another round through the editor.
            if (showingState_) return;
            // The tick is stored first because CheckBox10Click reads it back from the editor to
            // decide whether Panel1 shows.
            editor_.SetChecked(static_cast<int>(number), checked);
            if (number == kSkillTableBox) editor_.CheckBox10Click();
            ShowEditorState();
        });
    }
    // Any change of the picked item that the window did not make itself is the operator's pick,
    // by mouse, arrow keys, wheel or typing.
    connect(comboBox1_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // While ShowEditorState refills the list, clear() and addItems() move the current index by
        // themselves; passing that on would replace the sort column the editor holds.
        if (showingState_) return;
        editor_.PickComboBox1(index);
    });
    for (int number = 1; number <= kEditCount; ++number) {
        // textEdited fires for typing but not for setText, so filling the fields from the editor
        // needs no showingState_ test. The editor holds these texts in code page 1251, so they are
        // converted here and back again in ShowEditorState.
        connect(
            edits_[static_cast<std::size_t>(number)], &QLineEdit::textEdited, this,
            [this, number](const QString& text) { editor_.SetEdit(number, EncodeCp1251(text)); });
    }
    editor_.SetObserver(this);
    connect(bitBtns_[1], &QPushButton::clicked, this, [this] {
        editor_.BitBtn1Click();
        ShowEditorState();
    });
    connect(bitBtns_[2], &QPushButton::clicked, this, [this] {
        editor_.BitBtn2Click();
        ShowEditorState();
    });
    connect(bitBtns_[3], &QPushButton::clicked, this, [this] {
        editor_.BitBtn3Click();
        ShowEditorState();
    });
    connect(bitBtns_[4], &QPushButton::clicked, this, [this] {
        // Must come before the handler: when the list is open, BitBtn4Click writes the editor's
        // copy to the file, and that copy lacks the operator's typing until it is taken over here.
        TakeIgnoreListEdit();
        editor_.BitBtn4Click();
        ShowEditorState();
    });
    connect(bitBtns_[5], &QPushButton::clicked, this, [this] {
        editor_.BitBtn5Click();
        ShowEditorState();
    });
}

// Unlike the path fields, the memo is not passed on at each keystroke, so its text is fetched just
// before the list is saved. While the list is closed, the next press loads the file and there is
// nothing to hand over.
void SettingsWindow::TakeIgnoreListEdit() {
    // An unedited list stays the list that was loaded, byte for byte.
    if (!editor_.Memo3Visible() || !memo3_->document()->isModified()) return;
    // The raw text keeps no-break spaces, which the plain text would turn into blanks.
    editor_.SetMemo3(LinesFromPlainText(memo3_->document()->toRawText()));
}

void SettingsWindow::ShowIgnoreListMenu(QPoint at) {
    const QTextCursor cursor = memo3_->textCursor();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // characterCount includes the final paragraph separator, hence the minus one: with the text
    // "abc" it is 4, and a selection from 0 to 3 is everything.
    const EditMenuState state{memo3_->document()->isUndoAvailable(), cursor.hasSelection(),
                              cursor.selectionStart() == 0 &&
                                  cursor.selectionEnd() == memo3_->document()->characterCount() - 1,
                              memo3_->isReadOnly(), clipboard && clipboard->hasText()};
    ExecEditMenu(memo3_, at, EditMenu(state), [this](EditCommand command) {
        switch (command) {
            case EditCommand::Undo:
                return memo3_->undo();
            case EditCommand::Cut:
                return memo3_->cut();
            case EditCommand::Copy:
                return memo3_->copy();
            case EditCommand::Paste:
                return memo3_->paste();
            case EditCommand::SelectAll:
                return memo3_->selectAll();
            case EditCommand::Delete: {
                // textCursor returns a copy. Removing through it changes the document, and setting
                // it back puts the visible cursor where the text was. The clipboard is not
                // touched.
                QTextCursor selection = memo3_->textCursor();
                selection.removeSelectedText();
                return memo3_->setTextCursor(selection);
            }
        }
    });
}

void SettingsWindow::ShowEditorState() {
    showingState_ = true;
    for (std::size_t number = 0; number < checkBoxes_.size(); ++number) {
        if (checkBoxes_[number] != nullptr) {
            checkBoxes_[number]->setChecked(editor_.Checked(static_cast<int>(number)));
        }
    }
    panel1_->setVisible(editor_.Panel1Visible());
    bitBtns_[2]->setEnabled(editor_.SkillButtonsEnabled());
    bitBtns_[3]->setEnabled(editor_.SkillButtonsEnabled());

    QStringList items;
    for (const std::string& item : editor_.ComboBox1Items()) items.append(DecodeCp1251(item));
    QStringList shownItems;
    for (int i = 0; i < comboBox1_->count(); ++i) shownItems.append(comboBox1_->itemText(i));
    // The list is rebuilt only when its texts differ, so a refresh that leaves the items alone
    // does not empty and refill the box.
    if (items != shownItems) {
        comboBox1_->clear();
        comboBox1_->addItems(items);
    }
    // Set even when the items are unchanged, since the pick can change alone; after a refill it
    // also replaces the first item, which Qt selects by itself. An index of -1 shows an empty
    // field.
    comboBox1_->setCurrentIndex(editor_.ComboBox1Index());

    gauge1_->SetPercent(editor_.Gauge1Percent());

    // setPlainText discards the undo history, the cursor position and unsaved typing, so the text
    // is set only after the editor has replaced the list, not at every refresh.
    if (memo3Replaced_) {
        memo3_->setPlainText(PlainTextFromLines(editor_.Memo3()));
        // TakeIgnoreListEdit goes by this flag, so a freshly loaded list has to count as unedited.
        memo3_->document()->setModified(false);
        memo3Replaced_ = false;
    }
    memo3_->setVisible(editor_.Memo3Visible());

    if (editsFilled_) {
        for (int number = 1; number <= kEditCount; ++number) {
            edits_[static_cast<std::size_t>(number)]->setText(DecodeCp1251(editor_.Edit(number)));
        }
        editsFilled_ = false;
    }
    panel2_->setVisible(editor_.Panel2Visible());
    showingState_ = false;
}

void SettingsWindow::ShowError(const std::string& text) {
    // The box shows over the window as the handler left it, the progress bar included.
    ShowEditorState();
    reporter_.ShowError(text);
}

void SettingsWindow::ShowNotice(const std::string& text) {
    ShowEditorState();
    reporter_.ShowNotice(text);
}

void SettingsWindow::ShowWarning(const std::string& text) { reporter_.ShowWarning(text); }

// A handler blocks the event loop, so the bar paints now rather than when the handler returns.
void SettingsWindow::GaugeChanged() { gauge1_->SetPercent(editor_.Gauge1Percent()); }

// Only raises a flag, because the editor calls it while still changing the list. Opening the list
// raises it twice, before and after reading, and the next ShowEditorState fills the memo just
// once.
void SettingsWindow::Memo3Replaced() { memo3Replaced_ = true; }

void SettingsWindow::EditsFilled() { editsFilled_ = true; }

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comboBox1_ && event->type() == QEvent::FocusIn) {
        // Entering the field, by mouse or keyboard, rebuilds it; its own popup closing and the
        // window becoming active again give it the focus back without entering it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // This also drops the current pick, so the operator chooses the sort column again, now
            // from the columns ticked at this moment.
            editor_.ComboBox1Enter();
            ShowEditorState();
        }
    } else if (watched == memo3_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The ignore list takes Escape itself and does nothing with it.
        event->accept();
        // True stops the event, which could otherwise travel up to keyPressEvent and press the
        // cancel button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window were not taken by the focused control.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            bitBtns_[1]->click();
            event->accept();
            return;
        case Qt::Key_Escape:
            bitBtns_[2]->click();  // a disabled button ignores it
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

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
    label1_->setGeometry(0, 0, width(), 19);
}

void SettingsWindow::CentreOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    // move places the outer corner, frame included, so half the outer size is taken off the
    // centre: a size of 600 by 400 would put the corner 300 left of the centre and 200 above it.
    move(available.center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2));
}

}  // namespace tally
