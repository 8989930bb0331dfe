// The form both tab containers share: the tab widget across the top and Apply, OK and Cancel
// pushed to the right below it.
#pragma once

#include <QFrame>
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
    auto* spacer = new QFrame(owner);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(spacer, 1, 0);
    const struct {
        const char* text;
        void (Container::*slot)();
    } buttons[] = {{QT_TR_NOOP("Apply"), apply}, {QT_TR_NOOP("OK"), ok}, {QT_TR_NOOP("Cancel"), cancel}};
    int column = 1;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(owner);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setText(Container::tr(b.text));
        button->setFixedSize(80, 35);
        grid->addWidget(button, 1, column++);
        QObject::connect(button, &QToolButton::clicked, container, b.slot);
    }
    return tabs;
}

} // namespace tabform
