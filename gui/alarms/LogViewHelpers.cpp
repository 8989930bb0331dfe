/*
 * Creates the preset widgets, cells and time texts from which a log page is put together. The
 * functions keep no state: widgets go to the parent passed in, while the pager layout and the
 * cells come back without an owner until the caller puts them into a layout or a model.
 */
#include "alarms/LogViewHelpers.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace LogViewHelpers {

// The date is read once, at creation; the editor does not move on by itself when the day changes.
QDateTimeEdit* makeRangeEditor(QWidget* parent, const QTime& time)
{
    auto* editor = new QDateTimeEdit(QDateTime(QDate::currentDate(), time), parent);
    editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    editor->setFixedWidth(150);
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    return editor;
}

// The object name is what a style sheet selects the button by, so it is a style key and several
// buttons may share it.
QToolButton* makeButton(QWidget* parent, const QString& text, const char* objectName, int width, int height)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setFixedSize(width, height);
    return button;
}

// The model must already have its columns, since a width set for a missing section is lost.
// `widths` must hold at least `columns` values. The table does not take ownership of the model.
QTableView* makeLogTable(QWidget* parent, QStandardItemModel* model, const int* widths, int columns)
{
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < columns; ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    return table;
}

// Both out pointers are written without a check, so they must not be null. The stretches at either
// end keep the pair centred.
QHBoxLayout* makePager(QWidget* parent, const QString& previousText, const QString& nextText, QToolButton** previous,
                       QToolButton** next)
{
    *previous = makeButton(parent, previousText, "EnableToolButton", 100, 35);
    *next = makeButton(parent, nextText, "EnableToolButton", 100, 35);
    (*previous)->setEnabled(false);
    (*next)->setEnabled(false);
    auto* pages = new QHBoxLayout;
    pages->addStretch();
    pages->addWidget(*previous);
    pages->addWidget(*next);
    pages->addStretch();
    return pages;
}

// The item keeps its default flags; it is the table's NoEditTriggers that stops the operator from
// editing it.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem;
    item->setData(text, Qt::EditRole);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// The fields are only padded with zeros, not checked: 2024, 3, 5, 7, 8, 9 gives "2024-03-05
// 07:08:09", and a month of 0 shows as "00", where a QDateTime would give no text.
QString timeText(const Pelk_LogInfo& info)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour, info.minute,
                             info.second);
}

} // namespace LogViewHelpers
