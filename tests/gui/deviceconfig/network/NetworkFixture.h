// What the network page tests share: the Device Config fixture with the "Network" container
// opened for the device node, and the simulator's objects of the network ids.
#pragma once

#include "../framework/DeviceConfigFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/network/CNetworkConfig.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

// The simulator's command of each network configuration id (ids 2 and 10 share one object).
inline int commandOf(int id)
{
    switch (id) {
    case 2:
    case 10:
        return 31002;
    case 3:
        return 20022;
    case 4:
        return 20025;
    case 5:
        return 20003;
    case 6:
        return 21006;
    case 7:
        return 20012;
    case 8:
        return 20002;
    case 9:
        return 20006;
    default:
        return 31000 + id;
    }
}

class NetworkFixture : public DeviceConfigFixture
{
protected:
    void SetUp() override
    {
        DeviceConfigFixture::SetUp();
        // The device takes network settings only with a restart, and the window asks: these
        // tests answer "No" whenever it does.
        m_restartNo.setInterval(20);
        QObject::connect(&m_restartNo, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("No") && b->isVisible())
                        b->click();
            }
        });
        m_restartNo.start();
    }
    void TearDown() override
    {
        m_restartNo.stop();
        DeviceConfigFixture::TearDown();
    }
    // Shows the tab of `page` and waits for its block.
    bool showTab(CNetworkConfig* network, QWidget* page)
    {
        if (!page || network->tabs()->indexOf(page) < 0)
            return false;
        network->tabs()->setCurrentWidget(page);
        return waitLoaded(qobject_cast<CConfigPageBase*>(page));
    }
    static QByteArray blockOf(const CConfigPageBase* page) { return QByteArray(page->block(), page->blockSize()); }

public:
    // Types `text` over the line edit's content, as the operator would.
    static void retypeText(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // Typing over the selection: emptying first would let a port field correct itself.
        if (text.isEmpty() || !edit->inputMask().isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            // A key without a key code for what an ASCII keyboard lacks.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

protected:
    static QToolButton* applyOf(CNetworkConfig* network) { return button(network, QStringLiteral("Apply")); }
    // Shows `page` anew and answers its read with `block` as the library would report it, for
    // blocks the configuration library itself would never let through: the device refuses the
    // read, so the library writes nothing into the window's buffer.
    static void answerWith(CConfigPageBase* page, int command, const QByteArray& block)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(command)), "ok");
        CFacadeSpy replies(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
        page->hide();
        page->show();
        const int id = page->configId();
        auto* window = qobject_cast<CDeviceConfigWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
        char* buffer = window->pendingReadBuffer(id);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(block.size(), page->blockSize());
        std::memcpy(buffer, block.constData(), static_cast<size_t>(block.size()));
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), -1, id, buffer, block.size(), 1);
        ASSERT_TRUE(page->blockLoaded());
        // The device must refuse this very read: the buffer is gone once it has been answered.
        ASSERT_TRUE(waitUntil([&] { return replies.count() >= 2; }, kBudgetMs));
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 off").arg(command)), "ok");
    }
    // Forgets the toast shown, so that the next check sees only what comes after.
    static void clearToast()
    {
        if (FancyMessageBox* box = FancyMessageBox::instance()) {
            box->hide();
            box->setText(QString());
        }
    }
    // Clicks Apply on the tab shown: true when the device took a write of `command`, false when
    // the page refused with a toast.
    // A refusal is shown at once; a save that went out is waited for until its result is in.
    bool applyWrites(CNetworkConfig* network, int command)
    {
        clearToast();
        const int before = writes(command);
        QTest::mouseClick(applyOf(network), Qt::LeftButton);
        if (!toast().isEmpty() && writes(command) == before)
            return false;
        return waitWrites(command, before + 1)
            && waitUntil([this] { return m_window->pendingRequests() == 0; }, kBudgetMs);
    }
    static QString history() { return sim().Control(QStringLiteral("history")).mid(3); }
    // Clicks "Network" on the main panel for the device node and waits for the TCP/IP tab.
    CNetworkConfig* openNetwork()
    {
        select(-1);
        open(17);
        auto* network = qobject_cast<CNetworkConfig*>(m_window->pageOf(17));
        EXPECT_NE(network, nullptr);
        return network;
    }
    static QStringList captions(const CNetworkConfig* network)
    {
        QStringList all;
        for (int i = 0; i < network->tabs()->count(); ++i)
            all << network->tabs()->tabText(i);
        return all;
    }
    // Every capability byte the container reads, on or off.
    static void offerNetworkServices(bool on)
    {
        for (const char* key : {"alarmFunction.8", "alarmFunction.9", "alarmFunction.12", "netServerFunction.2",
                                "netServerFunction.9", "netServerFunction.12", "netServerFunction.15"})
            ASSERT_EQ(
                sim().Control(QStringLiteral("config put 31000 -1 %1 %2").arg(QLatin1String(key)).arg(on ? 1 : 0)),
                "ok");
    }

    QTimer m_restartNo;
};
