// Answers the program's modal question boxes from a test: the box runs its own event loop, so
// the answer is given by a timer once the box is up.
#pragma once

#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Answers the next message box with `answer` once it is up.
inline void answerNextBox(std::function<void(CMessageBox*)> answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(box);
    });
    timer->start(20);
}

inline void pressYes(CMessageBox* box)
{
    for (QPushButton* button : box->panel()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Yes")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no Yes button";
    box->reject();
}

inline void pressEscape(CMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }
