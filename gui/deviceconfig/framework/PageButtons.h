// Apply, OK and Cancel of a page with its own buttons: the three tool buttons, renamed to the
// skin's "CommonToolButton", in a row pushed to the right, after the line that says why Apply
// and OK are greyed when the page's settings could not be read (the window fills and shows it).
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace pagebuttons {

// The object name of the line beside the buttons that says why there is nothing to save.
inline constexpr char kNotReadName[] = "labelNotRead";

// The hidden line beside a row of Apply, OK and Cancel, a direct child of `owner`.
inline QLabel* notReadLine(QWidget* owner)
{
    auto* line = new QLabel(owner);
    line->setObjectName(QString::fromLatin1(kNotReadName));
    line->setWordWrap(true);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->hide();
    return line;
}

// Adds the row to `layout`; the buttons keep their form names in the "formName" property.
template <typename Page>
QHBoxLayout* build(Page* page, void (Page::*apply)(), void (Page::*ok)(), void (Page::*cancel)())
{
    auto* row = new QHBoxLayout;
    row->addWidget(notReadLine(page), 1);
    row->addStretch();
    const struct {
        const char* name;
        const char* text;
        void (Page::*slot)();
    } buttons[] = {{"toolButtonApply", QT_TRANSLATE_NOOP("pagebuttons", "Apply"), apply},
                   {"toolButtonOK", QT_TRANSLATE_NOOP("pagebuttons", "OK"), ok},
                   {"toolButtonCancel", QT_TRANSLATE_NOOP("pagebuttons", "Cancel"), cancel}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(page);
        // The form's own context: every page shows the same three texts.
        button->setText(QCoreApplication::translate("pagebuttons", b.text));
        button->setMinimumSize(80, 35);
        button->setProperty("formName", QString::fromLatin1(b.name));
        button->setObjectName(QStringLiteral("CommonToolButton"));
        row->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, page, b.slot);
    }
    return row;
}

} // namespace pagebuttons
