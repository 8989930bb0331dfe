// What the maintenance page tests share beyond the Device Config fixture: the question box the
// window or a page opens, answered from a timer, and the simulator's history.
#pragma once

#include "../framework/DeviceConfigFixture.h"
#include "CFacadeSpy.h"

#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

inline CMessageBox* openQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMessageBox*>(widget);
        if (box && box->isVisible() && box->panel()->isVisible())
            return box;
    }
    return nullptr;
}

// Presses the button with `text` of the next question box that opens; `question` receives the
// texts the box showed, one line per label.
inline void answerNextQuestion(const QString& text, bool* asked = nullptr, QString* question = nullptr,
                               int triesLeft = 3000)
{
    QTimer::singleShot(10, [text, asked, question, triesLeft]() {
        if (CMessageBox* box = openQuestion()) {
            if (asked)
                *asked = true;
            if (question) {
                QStringList shown;
                for (const QLabel* label : box->panel()->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        shown.append(label->text());
                *question = shown.join(QLatin1Char('\n'));
            }
            for (QPushButton* b : box->panel()->findChildren<QPushButton*>())
                if (b->text() == text)
                    QTest::mouseClick(b, Qt::LeftButton);
        } else if (triesLeft > 0) {
            answerNextQuestion(text, asked, question, triesLeft - 1);
        }
    });
}

class MaintenanceFixture : public DeviceConfigFixture
{
protected:
    static bool setObject(int command, int channel, const QJsonObject& object)
    {
        return sim().Control(QStringLiteral("config set %1 %2 %3")
                                 .arg(command)
                                 .arg(channel)
                                 .arg(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))))
            == QLatin1String("ok");
    }
    template <typename T>
    static T* child(QWidget* page, const QString& name)
    {
        T* widget = page->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
};
