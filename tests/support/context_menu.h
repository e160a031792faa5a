#pragma once

#include <QAction>
#include <QApplication>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace tally::testing {

// What a context menu offered: its captions without the access keys, and which were enabled.
struct MenuSeen {
    QStringList captions;
    QList<bool> enabled;
};

// Opens a context menu with a right click at a point of target, sent through its window as the
// window system delivers it, and clicks the item named choice (or leaves the menu with Escape).
inline MenuSeen RightClickAndChoose(QWidget* target, QPoint at, const QString& choice = {}) {
    MenuSeen seen;
    int tries = 0;
    std::function<void()> look = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (++tries < 500) QTimer::singleShot(10, look);
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            seen.captions << action->text().remove(QLatin1Char('&'));
            seen.enabled << action->isEnabled();
        }
        auto* chosen = choice.isEmpty() ? nullptr : menu->findChild<QAction*>(choice);
        if (chosen && chosen->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    };
    QTimer::singleShot(0, look);
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, target->mapTo(window, at));
    return seen;
}

// The memo's menu on a Russian system.
inline QStringList RussianEditMenu() {
    return {QStringLiteral("Отменить"), QStringLiteral("Вырезать"), QStringLiteral("Копировать"),
            QStringLiteral("Вставить"), QStringLiteral("Удалить"),  QStringLiteral("Выделить все")};
}

}  // namespace tally::testing
