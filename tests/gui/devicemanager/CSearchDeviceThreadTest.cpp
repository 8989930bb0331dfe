// The LAN search thread against the simulated device: the signals of one search in their order,
// the search list it fills, starts dropped while a search runs, and destruction during a search.
#include "devicemanager/CSearchDeviceThread.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include "../ground/FacadeTestSupport.h"
#include "CDeviceSimulator.h"
#include "WaitUntil.h"
#include "Quoril.h"

#include <QMutex>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

[[maybe_unused]] const auto* const g_searchDeviceThreadEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kSearchMs = 1500;
constexpr int kSearchBudgetMs = 60000;

// What one search said, in order, from whichever thread said it.
class SignalLog
{
public:
    void add(const QString& entry)
    {
        QMutexLocker lock(&m_mutex);
        m_entries << entry;
    }
    QStringList entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    int count(const QString& entry) const { return entries().count(entry); }

private:
    mutable QMutex m_mutex;
    QStringList m_entries;
};

class SearchDeviceThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        Quoril_SetSearchTarget("127.0.0.1", m_sim.SearchPort());
        m_lan = CModelManager::instance()->model(ModelNo::LanSearchList);
        ASSERT_NE(m_lan, nullptr);
    }
    void TearDown() override { Quoril_SetSearchTarget(nullptr, 0); }

    // Records the thread's and the facade's search signals on the thread that emits them. The
    // thread's own signals are recorded for the life of the test, also where the thread outlives it.
    void record(CSearchDeviceThread* thread)
    {
        QObject::connect(
            thread, &CSearchDeviceThread::searchStateChanged, &m_recorder,
            [this](bool on) { m_log.add(on ? QStringLiteral("state on") : QStringLiteral("state off")); },
            Qt::DirectConnection);
        QObject::connect(
            thread, &CSearchDeviceThread::searchStarted, &m_recorder, [this] { m_log.add(QStringLiteral("started")); },
            Qt::DirectConnection);
        QObject::connect(
            thread, &CSearchDeviceThread::searchEnded, &m_recorder, [this] { m_log.add(QStringLiteral("ended")); },
            Qt::DirectConnection);
        CGlobalLogic* facade = CGlobalLogic::instance();
        m_connections << QObject::connect(
            facade, &CGlobalLogic::searchDeviceStarted, thread,
            [this] { m_log.add(QStringLiteral("library started")); }, Qt::DirectConnection)
                      << QObject::connect(
                             facade, &CGlobalLogic::searchedOneDevice, thread,
                             [this](Pelk_LanDeviceInfo info, int) {
                                 m_log.add(QStringLiteral("found %1").arg(info.port));
                             },
                             Qt::DirectConnection)
                      << QObject::connect(
                             facade, &CGlobalLogic::searchDeviceEnded, thread,
                             [this] { m_log.add(QStringLiteral("library ended")); }, Qt::DirectConnection);
    }
    bool lanListHasPort(int port) const
    {
        for (int row = 0; row < m_lan->rowCount(); ++row)
            if (m_lan->item(row)->data(ItemRole::Port).toInt() == port)
                return true;
        return false;
    }

    CDeviceSimulator m_sim;
    QStandardItemModel* m_lan = nullptr;
    SignalLog m_log;
    QList<QMetaObject::Connection> m_connections;
    // Last, so it goes first and takes the recording connections with it.
    QObject m_recorder;
};

} // namespace

TEST_F(SearchDeviceThread, OneSearchSignalsInOrderAndFillsTheEmptiedList)
{
    m_lan->appendRow(new QStandardItem(QStringLiteral("left from the last search")));
    CSearchDeviceThread thread(CGlobalLogic::instance(), *CModelManager::instance()->lanSearch());
    thread.setTimeout(kSearchMs);
    record(&thread);
    thread.start();
    ASSERT_TRUE(waitUntil([&] { return thread.isFinished(); }, kSearchBudgetMs));
    const QString found = QStringLiteral("found %1").arg(m_sim.Port());
    EXPECT_EQ(
        m_log.entries(),
        (QStringList{QStringLiteral("state on"), QStringLiteral("started"), QStringLiteral("library started"), found,
                     QStringLiteral("library ended"), QStringLiteral("state off"), QStringLiteral("ended")}));
    ASSERT_TRUE(waitUntil([&] { return lanListHasPort(m_sim.Port()); }, kSearchBudgetMs));
    EXPECT_EQ(m_lan->rowCount(), 1);
    for (const auto& connection : m_connections)
        QObject::disconnect(connection);
}

// Through the program's own manager, set up as the shell sets it up and left so: the device
// manager's tests that follow in this program search through it too.
TEST_F(SearchDeviceThread, AStartDuringASearchIsDropped)
{
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    manager->setSearchThreadFactory([](QObject* parent) {
        return new CSearchDeviceThread(CGlobalLogic::instance(), *CModelManager::instance()->lanSearch(), parent);
    });
    auto* thread = qobject_cast<CSearchDeviceThread*>(manager->searchDeviceThread());
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !thread->isRunning(); }, kSearchBudgetMs));
    record(thread);
    manager->startSearchDevice(kSearchMs, 0);
    ASSERT_TRUE(thread->isRunning());
    EXPECT_EQ(thread->timeout(), kSearchMs);
    manager->startSearchDevice(kSearchMs * 4, 1);
    ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, kSearchBudgetMs));
    EXPECT_EQ(m_log.count(QStringLiteral("started")), 1);
    EXPECT_EQ(m_log.count(QStringLiteral("ended")), 1);
    // The next start after the search runs with its own settings.
    manager->startSearchDevice(kSearchMs, 0);
    ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, kSearchBudgetMs));
    EXPECT_EQ(m_log.count(QStringLiteral("ended")), 2);
    for (const auto& connection : m_connections)
        QObject::disconnect(connection);
}

// Destroyed in the middle of a search, the thread lets the search finish: it is never cut off.
TEST_F(SearchDeviceThread, DestructionDuringASearchWaitsForItsEnd)
{
    auto thread =
        std::make_unique<CSearchDeviceThread>(CGlobalLogic::instance(), *CModelManager::instance()->lanSearch());
    thread->setTimeout(kSearchMs);
    record(thread.get());
    thread->start();
    ASSERT_TRUE(waitUntil([&] { return m_log.count(QStringLiteral("started")) == 1; }, kSearchBudgetMs));
    for (const auto& connection : m_connections)
        QObject::disconnect(connection);
    thread.reset();
    EXPECT_EQ(m_log.count(QStringLiteral("ended")), 1);
}
