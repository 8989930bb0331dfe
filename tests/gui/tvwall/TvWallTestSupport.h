// What the TV-wall window tests share: one facade over the real library in a throw-away base
// folder with the local operator logged in, the model manager filling the device trees, the
// simulators on loopback addresses of their own, and a hand for the modal dialogs.
#pragma once

#include "../ground/FacadeModelsEnvironment.h"
#include "../ground/FacadeTestSupport.h"

#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>
#include <memory>

constexpr int kBudgetMs = 30000;

using TvWallEnvironment = FacadeModelsEnvironment;

// The client keeps one device per address: each simulator gets a loopback address of its own.
inline CDeviceSimulator::Options simOptions(const char* address, int deviceType, int analog, int digital)
{
    CDeviceSimulator::Options options;
    options.channels = analog;
    options.digitalChannels = digital;
    options.records = 0;
    options.extra = {QStringLiteral("--device-type"), QString::number(deviceType), QStringLiteral("--address"),
                     QString::fromLatin1(address)};
    return options;
}

// Adds a device through the facade and waits until it is connected and in the trees.
inline int addDevice(const QString& name, const char* address, int port, bool waitConnected = true,
                     int vendor = PELK_VENDOR_MAKER)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int id = facade->addDevice(0, 0, QString::fromLatin1(address), port, QString(), QStringLiteral("admin"),
                                     QStringLiteral("admin"), name, vendor, true);
    if (id <= 0 || !waitConnected)
        return id;
    const bool ready = waitUntil(
        [id] {
            Pelk_DeviceInfo device;
            if (CGlobalLogic::instance()->getDeviceInfo(id, &device) != 1 || device.loginHandle <= 0)
                return false;
            CModelManager* models = CModelManager::instance();
            return models->trees()->findDeviceItem(ModelNo::DeviceOnlyTree, id)
                && models->trees()
                       ->findDeviceItem(ModelNo::DeviceOnlyTree, id)
                       ->data(ItemRole::TreeDeviceType)
                       .isValid();
        },
        kBudgetMs);
    return ready ? id : -1;
}

// Drags onto output window `index` of the box the way a drag from a tree arrives: enter, then
// the drop, whose assignment is waited for. False when the window did not take the drag.
inline bool dropOnOutputWindow(CDecoderDisplayBox* box, int index, QMimeData* mime)
{
    std::unique_ptr<QMimeData> owned(mime);
    CVideoWnd* windows = box->outputWindows();
    QWidget* surface = windows->wndWidget(windows->wndHandleAt(index))->renderArea()->videoFrame();
    const QPoint at = surface->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &drop);
    box->waitForWorker();
    return true;
}

inline QString lastToast()
{
    return FancyMessageBox::instance() ? FancyMessageBox::instance()->text() : QString();
}
inline void clearToast()
{
    if (FancyMessageBox::instance())
        FancyMessageBox::instance()->setText(QString());
}

// Runs `act` on the next modal widget that opens (a dialog, a message box), from the event
// loop that widget's exec() runs. Several can be queued; each takes one modal widget.
class ModalHand : public QObject
{
public:
    using Act = std::function<void(QWidget*)>;
    ModalHand()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    }
    void then(Act act)
    {
        m_queue.push_back(std::move(act));
        m_timer.start();
    }
    int pending() const { return static_cast<int>(m_queue.size()); }
    void clear()
    {
        m_queue.clear();
        m_timer.stop();
    }

private:
    void poll()
    {
        // A menu runs as a popup, a dialog as a modal window.
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || m_queue.empty())
            return;
        m_last = modal;
        Act act = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        if (m_queue.empty())
            m_timer.stop();
        // Run outside this timer's own event: a timer does not fire again while its handler
        // runs, and the act may open the next modal widget.
        QTimer::singleShot(0, modal, [act, modal] { act(modal); });
    }

    QTimer m_timer;
    std::vector<Act> m_queue;
    QPointer<QWidget> m_last;
};
