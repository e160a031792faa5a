#include "generator/gui/main_window.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "common/widgets/gauge_bar.h"
#include "common/widgets/message_box.h"
#include "common/widgets/text_codec.h"
#include "common/widgets/window_style.h"
#include "generator/gui/line_list_view.h"

namespace tally {

namespace {

// Outer size, frame and menu bar included, and where the window opens.
constexpr QSize kOuterSize(540, 370);
constexpr QPoint kOpenAt(194, 114);
// What the controls take below the menu bar; the window never gets smaller than this, however
// thick a window manager's frame.
constexpr QSize kControlsExtent(529, 321);

struct Place {
    int number;
    QRect rect;
};
constexpr Place kLabelPlaces[] = {
    {1, {0, 0, 0, 0}},   {5, {128, 0, 0, 0}}, {7, {168, 0, 0, 0}},  {2, {0, 88, 0, 0}},
    {3, {0, 208, 0, 0}}, {4, {280, 0, 0, 0}}, {6, {280, 88, 0, 0}},
};
constexpr Place kMemoPlaces[] = {
    {1, {0, 16, 273, 65}},   {2, {0, 104, 273, 97}},   {3, {0, 224, 529, 97}},
    {4, {280, 16, 249, 65}}, {5, {280, 104, 249, 97}},
};
constexpr QRect kGaugePlace(280, 204, 249, 17);

// Liberation Serif has the metrics of Times New Roman where that font is missing.
QFont MemoFont() {
    return PixelFont(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                     QFont::Serif, 11);
}

}  // namespace

TForm1::TForm1(ErrorReporter* reporter, QWidget* parent)
    : QMainWindow(parent),
      errorBox_(reporter ? nullptr
                         : std::make_unique<MessageBoxReporter>(QStringLiteral("Tallyhall"), this)),
      form_(reporter ? *reporter : *errorBox_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zaz e3.0"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    BuildMenu();
    BuildControls();
    FitOuterSize(*this, kOuterSize, SmallestInside());
    move(kOpenAt);

    form_.SetObserver(this);
    form_.FormCreate();
    for (LineListView* memo : memos_) {
        if (memo) memo->Refresh();
    }

    // Armed only now, so that its first tick finds start-up finished and the window running.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(10);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    timer1_->start();
}

// Detached first, so that the form makes no call into a window whose widgets are being destroyed.
TForm1::~TForm1() { form_.SetObserver(nullptr); }

void TForm1::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto submenu = [](auto* parent, const char* caption, const char* name) {
        QMenu* menu = parent->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    const auto item = [this](QMenu* menu, const char* caption, const char* name,
                             bool (GeneratorForm::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { RunDeferringRepaints(handler); });
    };

    QMenu* file1 = submenu(bar, "File", "File1");
    QMenu* config1 = submenu(file1, "config", "config1");
    item(config1, "open", "open1", &GeneratorForm::open1Click);
    item(config1, "save", "save1", &GeneratorForm::save1Click);
    item(file1, "reload all", "reload1", &GeneratorForm::reload1Click);

    QMenu* op1 = submenu(bar, "Top", "op1");
    item(op1, "configure", "configure1", &GeneratorForm::configure1Click);

    QMenu* config2 = submenu(submenu(bar, "html", "html1"), "config", "config2");
    item(config2, "load", "load1", &GeneratorForm::load1Click);
    item(config2, "save", "save2", &GeneratorForm::save2Click);

    QMenu* config3 = submenu(submenu(bar, "htmlpl", "htmlpl1"), "config", "config3");
    item(config3, "load", "load2", &GeneratorForm::load2Click);
    item(config3, "save", "save3", &GeneratorForm::save3Click);
}

void TForm1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    for (const Place& place : kLabelPlaces) {
        auto* label = new QLabel(client);
        label->setObjectName(QStringLiteral("Label%1").arg(place.number));
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);  // a long caption covers the one it runs into
        label->move(place.rect.topLeft());
        labels_[static_cast<std::size_t>(place.number)] = label;
        ShowLabel(place.number);
    }
    const QFont memoFont = MemoFont();
    for (const Place& place : kMemoPlaces) {
        auto* memo = new LineListView(form_, static_cast<Area>(place.number), client);
        memo->setObjectName(QStringLiteral("Memo%1").arg(place.number));
        memo->setFont(memoFont);
        memo->setGeometry(place.rect);
        memos_[static_cast<std::size_t>(place.number)] = memo;
    }
    gauge1_ = new GaugeBar(client);
    gauge1_->SetPercent(form_.Gauge1().Percent());
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge1_->setGeometry(kGaugePlace);

    // Stacked as the controls are listed, later ones over earlier ones.
    labels_[1]->raise();
    memos_[1]->raise();
    labels_[5]->raise();
    labels_[7]->raise();
    labels_[2]->raise();
    memos_[2]->raise();
    labels_[3]->raise();
    memos_[3]->raise();
    labels_[4]->raise();
    memos_[4]->raise();
    labels_[6]->raise();
    memos_[5]->raise();
    gauge1_->raise();
}

void TForm1::ShowLabel(int number) {
    QLabel* label = labels_[static_cast<std::size_t>(number)];
    label->setText(DecodeCp1251(form_.Label(number)));
    // Labels have no fixed size in the layout, so each new text needs a new fit; otherwise a
    // longer caption would be cut off.
    label->adjustSize();
}

QSize TForm1::SmallestInside() const {
    return {kControlsExtent.width(), kControlsExtent.height() + menuBar()->sizeHint().height()};
}

// A window manager tells the frame's size only once the window is on screen.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitOuterSize(*this, kOuterSize, SmallestInside());
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FitOuterSize(*this, kOuterSize, SmallestInside());
}

void TForm1::RunDeferringRepaints(bool (GeneratorForm::*handler)()) {
    // Text areas changed by a handler are brought up to date once it returns: a run changes the
    // page areas for every character, and each repaint of the progress bar would otherwise lay
    // out and paint them again.
    inHandler_ = true;
    (form_.*handler)();
    inHandler_ = false;
    if (errorBox_) errorBox_->ShowWarnings();
    for (std::size_t number = 1; number < memos_.size(); ++number) {
        if (loadedAreas_[number] && memos_[number]) memos_[number]->ShowFromTop();
        if (changedAreas_[number] && memos_[number]) memos_[number]->TextChanged();
        changedAreas_[number] = false;
        loadedAreas_[number] = false;
    }
}

void TForm1::AreaChanged(Area area) {
    const auto number = static_cast<std::size_t>(area);
    if (number >= memos_.size() || !memos_[number]) return;
    if (inHandler_) {
        changedAreas_[number] = true;
    } else {
        memos_[number]->TextChanged();
    }
}

void TForm1::AreaLoaded(Area area) {
    const auto number = static_cast<std::size_t>(area);
    if (number < memos_.size() && memos_[number]) {
        if (inHandler_) {
            loadedAreas_[number] = true;
        } else {
            memos_[number]->ShowFromTop();
        }
    }
    AreaChanged(area);
}

void TForm1::LabelChanged(int number) { ShowLabel(number); }

// A run blocks the event loop, so the bar paints now rather than when the run returns.
void TForm1::GaugeChanged() { gauge1_->SetPercent(form_.Gauge1().Percent()); }

void TForm1::Timer1Timer() {
    timer1_->stop();
    RunDeferringRepaints(&GeneratorForm::Timer1Timer);
    if (form_.CloseRequested()) close();
}

}  // namespace tally
