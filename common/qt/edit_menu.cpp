/*
 * Builds the context menu afresh on each call, carries each command through it as an integer in
 * the action's data, and calls run only when an item was chosen.
 */
#include "common/qt/edit_menu.h"

#include <QMenu>

#include "common/qt/text_codec.h"

namespace tally {

namespace {

const char* CommandName(EditCommand command) {
    switch (command) {
        case EditCommand::Undo:
            return "undo";
        case EditCommand::Cut:
            return "cut";
        case EditCommand::Copy:
            return "copy";
        case EditCommand::Paste:
            return "paste";
        case EditCommand::Delete:
            return "delete";
        case EditCommand::SelectAll:
            return "selectAll";
    }
    // Without a default label the compiler can point out a command the switch lacks; such a value
    // gets an empty name.
    return "";
}

}  // namespace

void ExecEditMenu(QWidget* owner, QPoint at, const std::vector<EditMenuItem>& items,
                  const std::function<void(EditCommand)>& run) {
    // The menu owns its actions, so it must live until the chosen one's data has been read below.
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("contextMenu"));
    for (const EditMenuItem& item : items) {
        if (item.separatorBefore) menu.addSeparator();
        QAction* action = menu.addAction(DecodeCp1251(item.caption));
        action->setObjectName(QString::fromLatin1(CommandName(item.command)));
        action->setEnabled(item.enabled);
        action->setData(static_cast<int>(item.command));
    }
    // Run once the menu is closed, so that the command meets the area as the operator left it.
    if (const QAction* chosen = menu.exec(at))
        run(static_cast<EditCommand>(chosen->data().toInt()));
}

}  // namespace tally
