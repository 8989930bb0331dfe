// What went wrong that the operator must not miss (a store that cannot be read): a box over its
// owner that stays until the operator presses OK, while the window behind goes on.
#pragma once

class QString;
class QWidget;

// A text already shown in an open box adds no second box.
void showLastingNotice(QWidget* owner, const QString& text);
