// Helpers both tabs of the Log window build their controls and rows with.
#pragma once

#include "PelkClient.h"

#include <QString>
#include <QTime>

class QDateTimeEdit;
class QHBoxLayout;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QWidget;

namespace LogViewHelpers {

// A range editor on today at `time`, "yyyy-MM-dd hh:mm:ss", 150 wide, no context menu.
QDateTimeEdit* makeRangeEditor(QWidget* parent, const QTime& time);
// A tool button of the skin's `objectName` style with a fixed size.
QToolButton* makeButton(QWidget* parent, const QString& text, const char* objectName, int width, int height);
// The log table over `model`: read-only, `widths` for the first columns, the last column
// stretched, no row header.
QTableView* makeLogTable(QWidget* parent, QStandardItemModel* model, const int* widths, int columns);
// The pager row under a log table: the two buttons centred, both disabled until a search has
// filled a page.
QHBoxLayout* makePager(QWidget* parent, const QString& previousText, const QString& nextText, QToolButton** previous,
                       QToolButton** next);
// A centred read-only cell.
QStandardItem* cell(const QString& text);
// The record's date and time as "yyyy-MM-dd hh:mm:ss", digit for digit as stored, even when
// they make no date.
QString timeText(const Pelk_LogInfo& info);

} // namespace LogViewHelpers
