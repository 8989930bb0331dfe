#include "alarms/LogViewHelpers.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QStandardItem>
#include <QToolButton>

namespace LogViewHelpers {

QDateTimeEdit* makeRangeEditor(QWidget* parent, const QTime& time)
{
    auto* editor = new QDateTimeEdit(QDateTime(QDate::currentDate(), time), parent);
    editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    editor->setFixedWidth(150);
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    return editor;
}

QToolButton* makeButton(QWidget* parent, const QString& text, const char* objectName, int width, int height)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setFixedSize(width, height);
    return button;
}

QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem;
    item->setData(text, Qt::EditRole);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QString timeText(const Pelk_LogInfo& info)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour, info.minute,
                             info.second);
}

} // namespace LogViewHelpers
