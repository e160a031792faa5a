/*
 * Builds the generator's window from the layout tables and connects it to the core form. A menu
 * command or the timer goes through RunHandler and the binding to a core handler; what the core
 * changed comes back through ShowArea, ShowLabel and ShowGauge, which read the form and update the
 * widgets. Widgets are found by control number, so the slots in labels_ and memos_ must match the
 * numbers in the layout table. The constructor's order matters: menu, controls, size, core
 * start-up, then timer.
 */
#include "generator/qt/main_window.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <string_view>

#include "common/qt/gauge_bar.h"
#include "common/qt/message_box.h"
#include "common/qt/text_area.h"
#include "common/qt/text_codec.h"
#include "common/qt/window_style.h"
#include "generator/core/window_layout.h"

namespace tally {

namespace {

namespace shape = generator_layout;

QRect ToQRect(layout::Rect rect) { return {rect.left, rect.top, rect.width, rect.height}; }

QSize OuterSize() { return {shape::kOuterSize.width, shape::kOuterSize.height}; }

QString FromUtf8(std::string_view text) {
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// errorBox_ is declared before form_, so the box exists when form_ takes it as its reporter and is
// destroyed after form_. With a reporter from the caller, errorBox_ stays null.
TForm1::TForm1(ErrorReporter* reporter, QWidget* parent)
    : QMainWindow(parent),
      errorBox_(reporter ? nullptr
                         : std::make_unique<MessageBoxReporter>(QStringLiteral("Tallyhall"), this)),
      form_(reporter ? *reporter : *errorBox_),
      binding_(form_, *this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(FromUtf8(shape::kCaption));
    // CustomizeWindowHint drops the default title bar buttons, so just those listed appear: there
    // is no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Set before the menu and controls are built, since label sizes and the menu bar's height are
    // measured from the font.
    setFont(WindowFont());
    BuildMenu();
    BuildControls();
    FitOuterSize(*this, OuterSize(), SmallestInside());
    move(shape::kOpenAt.left, shape::kOpenAt.top);

    // Start-up follows BuildControls because the Show methods use the widget pointers without
    // checking them.
    form_.FormCreate();
    for (TextArea* memo : memos_) {
        if (memo) memo->Refresh();
    }

    // Armed only now, so that its first tick finds start-up finished and the window running.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(shape::kTimerInterval);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    timer1_->start();
}

// Defined here, where MessageBoxReporter is a complete type; the header merely declares it, and
// unique_ptr needs the full type to delete it.
TForm1::~TForm1() = default;

void TForm1::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    std::map<std::string_view, QMenu*> submenus;
    // A parent must stand in the table before its entries: at() throws for a name not yet stored.
    // An entry with a handler also needs a parent, as the action is added through that pointer.
    for (const shape::MenuEntry& entry : shape::kMenu) {
        QMenu* parent = entry.parent.empty() ? nullptr : submenus.at(entry.parent);
        const QString caption = FromUtf8(entry.caption);
        const QString name = FromUtf8(entry.name);
        // No handler marks a submenu, placed in the bar itself when it names no parent.
        if (entry.handler == nullptr) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(name);
            submenus[entry.name] = menu;
            continue;
        }
        QAction* action = parent->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                [this, handler = entry.handler] { RunHandler(handler); });
    }
}

void TForm1::BuildControls() {
    // Qt's parent ownership deletes the controls with the window, so the raw pointers kept here
    // are never deleted by hand.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    const QFont memoFont = PixelFont(shape::kMemoFont);
    // Made in the order they lie on one another, later ones over earlier ones.
    for (const shape::StackedControl& control : shape::kControls) {
        const int number = control.place.number;
        if (!control.memo) {
            auto* label = new QLabel(client);
            label->setObjectName(QStringLiteral("Label%1").arg(number));
            label->setTextFormat(Qt::PlainText);
            label->setAutoFillBackground(true);  // a long caption covers the one it runs into
            label->move(control.place.rect.left, control.place.rect.top);
            // The slot is filled first because ShowLabel looks the label up by number.
            labels_[static_cast<std::size_t>(number)] = label;
            ShowLabel(number);
            continue;
        }
        // The control number doubles as the Area value: memo 3 is stored in memos_[3], where
        // ShowArea later looks for it.
        const auto area = static_cast<Area>(number);
        auto* memo = new TextArea(
            form_.Memo(area), [this, area] { form_.AreaEdited(area); }, client);
        memo->setObjectName(QStringLiteral("Memo%1").arg(number));
        memo->setFont(memoFont);
        memo->setGeometry(ToQRect(control.place.rect));
        memos_[static_cast<std::size_t>(number)] = memo;
    }
    gauge1_ = new GaugeBar(client);
    gauge1_->SetPercent(form_.Gauge1().Percent());
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge1_->setGeometry(ToQRect(shape::kGaugePlace));
}

void TForm1::ShowLabel(int number) {
    QLabel* label = labels_[static_cast<std::size_t>(number)];
    label->setText(DecodeCp1251(form_.Label(number)));
    // Labels are given a position but no fixed size, so each new caption needs its size worked out
    // again.
    label->adjustSize();
}

QSize TForm1::SmallestInside() const {
    // The menu bar takes its height from the inside of the window, so it is added to the space the
    // controls need.
    return {shape::kControlsExtent.width,
            shape::kControlsExtent.height + menuBar()->sizeHint().height()};
}

// A window manager tells the frame's size only once the window is on screen.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitOuterSize(*this, OuterSize(), SmallestInside());
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FitOuterSize(*this, OuterSize(), SmallestInside());
}

void TForm1::RunHandler(bool (GeneratorForm::*handler)()) {
    binding_.Run(handler);
    // Warnings wait until the handler has returned. With the caller's own reporter there is no box
    // to show.
    if (errorBox_) errorBox_->ShowWarnings();
}

void TForm1::ShowArea(Area area, bool loaded) {
    TextArea* memo = memos_[static_cast<std::size_t>(area)];
    if (loaded) memo->ShowFromTop();
    memo->TextChanged();
}

// A run blocks the event loop, so the bar paints now rather than when the run returns.
void TForm1::ShowGauge() { gauge1_->SetPercent(form_.Gauge1().Percent()); }

void TForm1::Timer1Timer() {
    // A QTimer repeats until stopped; stopping it first keeps a second tick from starting the
    // handler again, even if a message box runs its own event loop meanwhile.
    timer1_->stop();
    RunHandler(&GeneratorForm::Timer1Timer);
    // Asked after RunHandler, so the run's warnings have been shown before the window closes.
    if (form_.CloseRequested()) close();
}

}  // namespace tally
