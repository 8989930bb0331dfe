// What the Device Config tests share: the facade over the real library in a throw-away base
// folder, one simulated device added and connected for the whole test program, and the
// window of function 13 shown, with helpers that select, open pages and wait for them.
#pragma once

#include "../../ground/FacadeTestSupport.h"
#include "CFacadeSpy.h"

#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "liveview/CDeviceTreeWidget.h"
#include "widgets/CButtonPanel.h"
#include "widgets/CFunToolButton.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/FancyMessageBox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>

constexpr int kBudgetMs = 30000;

class DeviceConfigFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CDeviceSimulator::Options options;
        options.channels = 4;
        options.alarmInputs = 4;
        startDevice(options);
    }
    // A suite that needs another device (a recorder with digital channels) hides
    // SetUpTestSuite with its own that calls this with its options.
    static void startDevice(const CDeviceSimulator::Options& options)
    {
        if (!CDeviceSimulator::Built())
            return;
        s_sim = std::make_unique<CDeviceSimulator>();
        if (!s_sim->Start(options))
            return;
        CGlobalLogic* facade = CGlobalLogic::instance();
        CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
        s_added = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), s_sim->Port(), QString(),
                                    QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        s_device = s_added;
        if (s_device <= 0 || !waitUntil([&] { return !connected.isEmpty(); }, kBudgetMs))
            s_device = 0;
    }
    static void TearDownTestSuite()
    {
        // The next suite adds its device at the same address and name.
        if (s_device > 0) {
            EXPECT_TRUE(removeDeviceAndWait(s_device)) << "device " << s_device << " is still in the list";
        }
        s_device = 0;
        s_sim.reset();
    }
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_GT(s_device, 0) << "adding the device gave " << s_added << "; "
                               << (s_sim ? s_sim->Output().toStdString() : std::string());
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        ASSERT_EQ(sim().Control(QStringLiteral("history clear")), "ok");
        m_connected = std::make_unique<CFacadeSpy>(CGlobalLogic::instance(), &CGlobalLogic::deviceConnected);
        m_window = qobject_cast<CDeviceConfigWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
        ASSERT_NE(m_window, nullptr);
        m_window->resize(1200, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }
    // A test that rebooted the device leaves it connected again for the next one: the restart
    // would otherwise fall into the next test, unbind the window and lose that test's requests.
    void TearDown() override
    {
        if (m_connected && history().contains(QStringLiteral("reboot"))) {
            EXPECT_TRUE(waitReconnected());
        }
        if (m_window) {
            m_window->onReturnMainPanel();
            // A fresh selection for the next test: its first select() reads everything anew.
            emit m_window->tree()->channelClicked(0, 0);
        }
        sim().Control(QStringLiteral("slow 0"));
    }

    // After a reboot or an upgrade's restart: the device is back (connections drop shortly
    // after the answer).
    bool waitReconnected()
    {
        const bool back = waitUntil([this] { return !m_connected->isEmpty(); }, 60000);
        m_connected->clear();
        sim().Control(QStringLiteral("history clear"));
        return back;
    }
    static QStringList history()
    {
        return sim().Control(QStringLiteral("history")).mid(3).split(QStringLiteral(" | "));
    }

    static CDeviceSimulator& sim() { return *s_sim; }
    static long device() { return s_device; }

    // A click in the tree: the window's selection, then the panel's capability read answered.
    void select(int channel)
    {
        CDeviceConfigPanel* panel = m_window->panel();
        emit m_window->tree()->channelClicked(device(), channel);
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled() || !panel->isVisible(); }, kBudgetMs));
    }
    // Opens a function's page by clicking its button on the main panel, and waits for its block.
    void open(int functionId)
    {
        m_window->onReturnMainPanel();
        CDeviceConfigPanel* panel = m_window->panel();
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
        CFunToolButton* button = nullptr;
        for (int group : {3, 4, 5})
            if (!button)
                button = panel->group(group)->button(functionId);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(panel->buttonShown(functionId)) << functionId;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(m_window->stack()->currentWidget(), m_window->pageOf(functionId));
    }
    static bool waitLoaded(CConfigPageBase* page)
    {
        return waitUntil([page] { return page->isEnabled() && page->blockLoaded(); }, kBudgetMs);
    }
    // The button of a page (or container) with that text.
    static QToolButton* button(QWidget* page, const QString& text)
    {
        for (QToolButton* b : page->findChildren<QToolButton*>(QStringLiteral("CommonToolButton")))
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QString get(int command, int channel)
    {
        const QString answer = sim().Control(QStringLiteral("config get %1 %2").arg(command).arg(channel));
        return answer.startsWith(QLatin1String("ok ")) ? answer.mid(3) : answer;
    }
    static QJsonObject object(int command, int channel)
    {
        return QJsonDocument::fromJson(get(command, channel).toUtf8()).object();
    }
    static int writes(int command)
    {
        return sim().Control(QStringLiteral("config writes %1").arg(command)).mid(3).toInt();
    }
    static bool waitWrites(int command, int count)
    {
        return waitUntil([&] { return writes(command) >= count; }, kBudgetMs);
    }
    // A block the device never sends, fed as the answer to a new read of the page's id. The
    // device fails that read, so the library writes nothing into the buffer the window lets go
    // of once the fed answer has taken it.
    void feed(CConfigPageBase* page, int command, const std::function<void(char*)>& fill)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("config fail-read %1").arg(command)), "ok");
        CFacadeSpy replies(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
        page->hide();
        page->show();
        char* buffer = m_window->pendingReadBuffer(page->configId());
        ASSERT_NE(buffer, nullptr);
        std::memset(buffer, 0, static_cast<size_t>(page->blockSize()));
        fill(buffer);
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), m_window->currentChannel(), page->configId(),
                                                           buffer, page->blockSize(), 1);
        ASSERT_TRUE(page->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return replies.count() >= 2; }, kBudgetMs));
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 off").arg(command)), "ok");
    }
    static QString toast()
    {
        const FancyMessageBox* box = FancyMessageBox::instance();
        return box && box->isVisible() ? box->text() : QString();
    }

    CDeviceConfigWidget* m_window = nullptr;

private:
    std::unique_ptr<CFacadeSpy> m_connected;
    static inline std::unique_ptr<CDeviceSimulator> s_sim;
    static inline long s_device = 0;
    static inline long s_added = 0; // what the add answered: a refusal's code
};
