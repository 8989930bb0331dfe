// The checks both search panes make on their span, and the form they share.
#pragma once

#include <QDateTime>

class QDateTimeEdit;
class QGridLayout;
class QToolButton;
class QWidget;

namespace SearchSpan {

// Refuses a reversed span, and in Time mode a span over two dates (the end is moved to the
// begin's date then); each refusal shows its toast. True when the search may go on.
bool check(QDateTimeEdit* begin, QDateTimeEdit* end, bool timeMode);
// Moves the end to the begin's date, keeping its time of day.
void keepOneDay(QDateTimeEdit* begin, QDateTimeEdit* end);
// Labels, edits and the Search button under the tree, over `columns` grid columns.
QToolButton* buildForm(QWidget* pane, QGridLayout* layout, QWidget* typeBox, QDateTimeEdit* begin, QDateTimeEdit* end,
                       int columns);

} // namespace SearchSpan
