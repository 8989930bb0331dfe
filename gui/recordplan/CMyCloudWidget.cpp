/*
 * Lays out an account form in its constructor: four label and edit pairs in the middle of a grid,
 * with an OK button centred below. Expanding spacers around the fields take up spare room, so the
 * form stays in the middle when the window grows.
 */
#include "recordplan/CMyCloudWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

CMyCloudWidget::CMyCloudWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CMyCloudWidget"));
    setWindowTitle(tr("CMyCloudWidget"));
    resize(769, 482);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(38, 18, 38, 18);
    // Grid rows: 0 and 5 are stretching space, 1 to 4 the fields, 6 the button. Another field
    // needs the last two moved down.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 2);
    struct Row {
        const char* label;
        const char* edit;
        QString text;
    };
    // The second name of each entry becomes the edit's object name. "lineEditPassword" must stay
    // exactly so: the search after the loop finds the field by it and uses the result without a
    // null check.
    const Row rows[] = {{"label_3", "lineEditServerAddr", tr("Server Address")},
                        {"label_4", "lineEditServerPort", tr("Server Port")},
                        {"label", "lineEditUserName", tr("UserName")},
                        {"label_2", "lineEditPassword", tr("Password")}};
    int row = 1;
    for (const Row& r : rows) {
        auto* label = new QLabel(r.text, this);
        label->setObjectName(QLatin1String(r.label));
        grid->addWidget(label, row, 1);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(r.edit));
        grid->addWidget(edit, row, 2);
        ++row;
    }
    // A password typed here is not shown to whoever looks at the screen.
    findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->setEchoMode(QLineEdit::Password);
    // One spacer in row 3 is enough for each side, as it widens the whole of column 0 or 3.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch(1);
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    ok->setMinimumSize(80, 35);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    grid->addLayout(buttons, 6, 0, 1, 4);
}
