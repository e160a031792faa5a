#pragma once

#include <QPoint>
#include <functional>
#include <vector>

#include "common/editor/text_editor.h"

class QWidget;

namespace tally {

// Shows a text area's context menu (common/editor/text_editor.h's EditMenu) at a point of the
// screen and calls run with the command chosen, if one is. Each item's object name is its command's
// ("undo", "cut", "copy", "paste", "delete", "selectAll").
void ExecEditMenu(QWidget* owner, QPoint at, const std::vector<EditMenuItem>& items,
                  const std::function<void(EditCommand)>& run);

}  // namespace tally
