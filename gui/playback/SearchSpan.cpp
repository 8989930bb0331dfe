/*
 * Lays out the type, begin and end fields with a Search button, and judges the chosen span.
 * buildForm returns the button unconnected, so the caller decides what a click does; check is
 * meant to run before the search and may correct the end field through keepOneDay.
 */
#include "playback/SearchSpan.h"

#include "widgets/FancyMessageBox.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace SearchSpan {

namespace {
// The calls mark their texts with QT_TRANSLATE_NOOP, so that lupdate finds them.
QString text(const char* source)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP marks, or the English source text is
    // shown.
    return QCoreApplication::translate("CPlaybackSearchDevice", source);
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* widget = new QLabel(text, parent);
    widget->setFixedWidth(45);
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return widget;
}
} // namespace

void keepOneDay(QDateTimeEdit* begin, QDateTimeEdit* end)
{
    // The result can lie before the begin: from 18:00 to 08:00 of the next day becomes 18:00 to
    // 08:00 of one day, which the next check refuses as reversed.
    end->setDateTime(QDateTime(begin->date(), end->time()));
}

bool check(QDateTimeEdit* begin, QDateTimeEdit* end, bool timeMode)
{
    const QDateTime from = begin->dateTime();
    const QDateTime to = end->dateTime();
    // Compared in whole seconds; equal times pass.
    if (to.toSecsSinceEpoch() < from.toSecsSinceEpoch()) {
        FancyMessageBox::showMessage(
            text(QT_TRANSLATE_NOOP("CPlaybackSearchDevice", "The begin time should be earlier than the end time!")));
        return false;
    }
    if (timeMode && from.date() != to.date()) {
        FancyMessageBox::showMessage(
            text(QT_TRANSLATE_NOOP("CPlaybackSearchDevice", "Time mode can only search a day of record!")));
        // The search is still refused after the correction, so the user sees the new end before
        // searching again.
        keepOneDay(begin, end);
        return false;
    }
    return true;
}

QToolButton* buildForm(QWidget* pane, QGridLayout* layout, QWidget* typeBox, QDateTimeEdit* begin, QDateTimeEdit* end,
                       int columns)
{
    const QDate today = QDate::currentDate();
    for (QDateTimeEdit* edit : {begin, end}) {
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        edit->setCurrentSection(QDateTimeEdit::DaySection);
    }
    begin->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    // One second before midnight keeps the end on today's date, so the untouched form passes the
    // Time mode check.
    end->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    layout->addWidget(label(text(QT_TRANSLATE_NOOP("CPlaybackSearchDevice", "Type")), pane), 2, 0);
    layout->addWidget(typeBox, 2, 1);
    layout->addWidget(label(text(QT_TRANSLATE_NOOP("CPlaybackSearchDevice", "Begin")), pane), 3, 0);
    // The label takes column 0 and the edit the rest, so columns must be at least 2. Grid rows 0
    // and 1 are left to the caller.
    layout->addWidget(begin, 3, 1, 1, columns - 1);
    layout->addWidget(label(text(QT_TRANSLATE_NOOP("CPlaybackSearchDevice", "End")), pane), 4, 0);
    layout->addWidget(end, 4, 1, 1, columns - 1);
    auto* search = new QToolButton(pane);
    search->setText(text(QT_TRANSLATE_NOOP("CPlaybackSearchDevice", "Search")));
    search->setObjectName(QStringLiteral("CommonToolButton"));
    search->setFixedHeight(30);
    search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(search, 5, 0, 1, columns);
    return search;
}

} // namespace SearchSpan
