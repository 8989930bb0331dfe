// Apply, OK and Cancel of a page with its own buttons: the three tool buttons, renamed to the
// skin's "CommonToolButton", in a row pushed to the right.
#pragma once

#include <QHBoxLayout>
#include <QToolButton>

namespace pagebuttons {

// Adds the row to `layout`; the buttons keep their form names in the "formName" property.
template <typename Page>
QHBoxLayout* build(Page* page, void (Page::*apply)(), void (Page::*ok)(), void (Page::*cancel)())
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    const struct {
        const char* name;
        const char* text;
        void (Page::*slot)();
    } buttons[] = {{"toolButtonApply", QT_TR_NOOP("Apply"), apply},
                   {"toolButtonOK", QT_TR_NOOP("OK"), ok},
                   {"toolButtonCancel", QT_TR_NOOP("Cancel"), cancel}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(page);
        button->setText(Page::tr(b.text));
        button->setMinimumSize(80, 35);
        button->setProperty("formName", QString::fromLatin1(b.name));
        button->setObjectName(QStringLiteral("CommonToolButton"));
        row->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, page, b.slot);
    }
    return row;
}

} // namespace pagebuttons
