// What the device manager's tests share: the real library in a throw-away base folder with the
// local operator logged in, the shared models loaded, the LAN search thread made by the shell's
// factory and reached through the roof's application control, as in the program, and helpers that answer modal dialogs and read the toast.
#pragma once

#include "../shell/OperatorEnvironment.h"
#include "devicemanager/CSearchDeviceThread.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneAppControl.h"
#include "ground/CAppControl.h"
#include "ground/CGlobalLogic.h"
#include "ground/FieldText.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CModelManager.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "CTempBaseFolder.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>

constexpr int kBudgetMs = 60000;

class DeviceManagerEnvironment : public OperatorEnvironment
{
public:
    void SetUp() override
    {
        OperatorEnvironment::SetUp();
        CFuncWidgetManager::instance()->setSearchThreadFactory([](QObject* parent) {
            return new CSearchDeviceThread(CGlobalLogic::instance(), *CModelManager::instance()->lanSearch(), parent);
        });
        m_installed.emplace(&m_roof);
    }
    void TearDown() override
    {
        m_installed.reset();
        OperatorEnvironment::TearDown();
    }

private:
    COrvaneAppControl m_roof;
    std::optional<CAppControl::CScope> m_installed;
};

inline QStandardItemModel* modelOf(int number)
{
    return CModelManager::instance()->model(number);
}

// The added-device list (6) or the upgrade list (11).
inline CDeviceListModel* listOf(int number)
{
    return CModelManager::instance()->deviceList(number);
}

inline QString toastText()
{
    return FancyMessageBox::instance()->text();
}

// Clears the toast so the next assertion sees only what came after.
inline void clearToast()
{
    FancyMessageBox::instance()->setText(QString());
}

// Runs `act` once `isUp` holds, from the event loop of whatever modal dialog then runs.
inline void whenUp(std::function<bool()> isUp, std::function<void()> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, isUp, act] {
        if (!isUp())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(20);
}

// The next modal widget of type T, once it shows.
template <typename T>
void whenModal(std::function<void(T*)> act)
{
    whenUp(
        [] {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            return w && w->isVisible();
        },
        [act] { act(qobject_cast<T*>(QApplication::activeModalWidget())); });
}

inline void pressBoxButton(CMessageBox* box, const QString& text)
{
    for (QPushButton* button : box->panel()->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    box->reject();
}

// Every added device goes, so the next test starts from an empty list.
inline void removeAllDevices()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    CDeviceListModel* added = listOf(ModelNo::AddedDeviceList);
    QList<int> ids;
    for (int row = 0; row < added->rowCount(); ++row)
        ids << added->index(row, 0).data(ItemRole::Id).toInt();
    for (int id : ids)
        facade->removeDevice(id);
}

inline Pelk_DeviceInfo deviceRecord(int id)
{
    Pelk_DeviceInfo record;
    if (CGlobalLogic::instance()->getDeviceInfo(id, &record) < 1)
        ADD_FAILURE() << "no device " << id;
    return record;
}

inline int addedRowOf(int id)
{
    return listOf(ModelNo::AddedDeviceList)->rowOf(id);
}

inline QString addedCell(int id, int column)
{
    const int row = addedRowOf(id);
    return row < 0 ? QString() : listOf(ModelNo::AddedDeviceList)->index(row, column).data().toString();
}

// Holds every removal started through the facade on its removal thread until release() (or the
// end of the scope), as a logged-in device's removal waits for its logout: the window sees a
// removal that runs for as long as the test needs.
class HeldRemovals
{
public:
    HeldRemovals()
    {
        std::shared_future<void> released = m_release.get_future().share();
        CGlobalLogic::instance()->setDeviceRemover([released](int device) {
            released.wait();
            return Pelk_Client_RemoveDevice(device);
        });
    }
    ~HeldRemovals()
    {
        release();
        waitUntil([] { return !CGlobalLogic::instance()->isRemovingDevices(); }, kBudgetMs);
        CGlobalLogic::instance()->setDeviceRemover(nullptr);
    }
    HeldRemovals(const HeldRemovals&) = delete;
    HeldRemovals& operator=(const HeldRemovals&) = delete;

    void release()
    {
        if (m_held) {
            m_held = false;
            m_release.set_value();
        }
    }

private:
    std::promise<void> m_release;
    bool m_held = true;
};
