// The form both tab containers share: the tab widget across the top and Apply, OK and Cancel
// pushed to the right below it, after the line that says why Apply and OK are greyed while the
// tab in front could not read its settings (the window fills and shows it).
#pragma once

#include "PageButtons.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

namespace tabform {

template <typename Container>
QTabWidget* build(QWidget* owner, Container* container, void (Container::*apply)(), void (Container::*ok)(),
                  void (Container::*cancel)())
{
    auto* grid = new QGridLayout(owner);
    auto* tabs = new QTabWidget(owner);
    tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(tabs, 0, 0, 1, 4);
    grid->addWidget(pagebuttons::notReadLine(owner), 1, 0);
    grid->setColumnStretch(0, 1);
    const struct {
        const char* name;
        const char* text;
        void (Container::*slot)();
    } buttons[] = {{"toolButtonApply", QT_TRANSLATE_NOOP("tabform", "Apply"), apply},
                   {"toolButtonOK", QT_TRANSLATE_NOOP("tabform", "OK"), ok},
                   {"toolButtonCancel", QT_TRANSLATE_NOOP("tabform", "Cancel"), cancel}};
    int column = 1;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(owner);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setProperty("formName", QString::fromLatin1(b.name));
        // The form's own context: every container shows the same three texts, as wide as they need.
        button->setText(QCoreApplication::translate("tabform", b.text));
        button->setMinimumSize(80, 35);
        grid->addWidget(button, 1, column++);
        QObject::connect(button, &QToolButton::clicked, container, b.slot);
    }
    return tabs;
}

} // namespace tabform
