// The administrator's side of an operator flow: operators made and given their rights in the
// user management window, and logins as the login dialog makes them.
#pragma once

#include "shell/CUserAuthorityWidget.h"
#include "shell/CUserInfoWidget.h"
#include "shell/CUserListWidget.h"
#include "shell/CUserManageWidget.h"

#include "ground/AppRights.h"

#include "../ground/FacadeTestSupport.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace UserWindow {

template <typename T>
inline T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// Logs in as the login dialog does and waits until the user's stores are loaded.
inline void logIn(const char* name, const char* password)
{
    ASSERT_EQ(loginAndWaitForStores(QString::fromLatin1(name), QString::fromLatin1(password)), 1);
}

// The administrator's work in the user management window: the card of `name` (made with the
// window's "add" and given `password` when there is none yet) gets the rights `rights` ticked
// in its rights dialog.
inline void grantInUserWindow(const QString& name, const QString& password, int rights)
{
    ASSERT_NO_FATAL_FAILURE(logIn("admin", "tovek"));
    CUserManageWidget page;
    page.resize(1080, 650);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto cardOf = [&page, &name]() -> CUserInfoWidget* {
        for (CUserInfoWidget* card : page.userList()->cards())
            if (QString::fromUtf8(card->user().Name) == name)
                return card;
        return nullptr;
    };
    CUserInfoWidget* card = cardOf();
    if (!card) {
        QTest::mouseClick(page.userList()->addButton(), Qt::LeftButton);
        card = cardOf();
        ASSERT_NE(card, nullptr) << "the window proposes " << name.toStdString();
        QTest::keyClicks(child<QLineEdit>(card, "lineEditPassword"), password);
        QTest::keyClicks(child<QLineEdit>(card, "lineEditConfirmPsw"), password);
        QTest::mouseClick(child<QToolButton>(card, "toolButtonOK"), Qt::LeftButton);
        ASSERT_FALSE(card->isEditing());
    }
    CUserAuthorityWidget* dialog = card->authorityDialog();
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [timer, dialog, rights] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        QTableView* table = dialog->table();
        auto* model = qobject_cast<QStandardItemModel*>(table->model());
        for (int bit = 0; bit < AppRights::Count; ++bit) {
            const bool wanted = (rights & (1 << bit)) != 0;
            if ((model->item(bit, 0)->checkState() == Qt::Checked) == wanted)
                continue;
            table->setCurrentIndex(model->index(bit, 0));
            QTest::keyClick(table, Qt::Key_Space);
        }
        for (QToolButton* button : dialog->findChildren<QToolButton*>())
            if (button->text() == QStringLiteral("OK"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    timer->start(20);
    QTest::mouseClick(child<QToolButton>(card, "UserButton"), Qt::LeftButton);
    ASSERT_FALSE(dialog->isVisible());
    ASSERT_EQ(card->user().Right, rights);
}

} // namespace UserWindow
