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

// Runs `act` on the next visible modal widget of type T once it is up.
template <typename T>
void onNextModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start(20);
}

// Answers the next message box with `answer` once it is up.
inline void answerNextBox(std::function<void(CMessageBox*)> answer)
{
    onNextModal<CMessageBox>(std::move(answer));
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

inline void pressEscape(CMessageBox* box)
{
    QTest::keyClick(box, Qt::Key_Escape);
}
