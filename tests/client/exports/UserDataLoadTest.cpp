// The user's data as a login brings it in: the groups, devices, tours and views the user's
// folder holds are listed as soon as Pelk_Client_UserLogin returns, and a tour or view added
// right after it gets a key of its own and is still there after the next start. A program
// builds its lists and takes its first orders right after the login, whatever else the machine
// is busy with, so the starts here run many times while other threads keep the cores busy.
#include "ContextTestSupport.h"

#include "base/core/CPlayWindow.h"
#include "storage/CStorageManager.h"
#include "storage/CTourInfoManager.h"
#include "storage/CViewProjectInfoManager.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDevices = 4;
constexpr int kStarts = 25;

class UserDataLoad : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        ReleaseUserStores();
    }

    void TearDown() override
    {
        ContextFixture::TearDown();
        ReleaseUserStores();
    }

    // What a program that ends and starts again has: no library, no open store.
    void Restart()
    {
        if (CClientContext* context = CClientContext::Existing())
            context->WaitLoadAll(30000);
        ResetLibrary();
        ReleaseUserStores();
        CMessageHub::GetInstance()->SetCallback(&ContextFixture::OnEvent, this);
    }

    static void ReleaseUserStores()
    {
        CTourInfoManager::destroyInstance();
        CViewProjectInfoManager::destroyInstance();
        CStorageManager::destroyInstance();
    }

    // The first windows play a channel each, as a live page does before a view is saved.
    static void PlayWindows()
    {
        CMessageHub* hub = CMessageHub::GetInstance();
        for (int wnd = 0; wnd < 4; ++wnd) {
            CPlayWindow* window = hub->GetPlayWindow(wnd);
            window->SetStatus(CPlayWindow::Binding::Activity::Playing);
            window->SetDeviceId(1);
            window->SetChannel(wnd);
            window->SetStream(0);
        }
    }

    static bool AppendTour(const std::string& name, int* key)
    {
        Pelk_ProjectInfo tour;
        std::strncpy(tour.Name, name.c_str(), sizeof tour.Name - 1);
        tour.StayTime = 10;
        tour.WindowMode = 4;
        tour.windows[0] = {1, 1, 0, 0};
        if (Pelk_Client_AppendTourProject(&tour) != 1)
            return false;
        *key = tour.TourIndex;
        return true;
    }

    static std::vector<Pelk_ProjectInfo> ListedTours()
    {
        std::vector<Pelk_ProjectInfo> tours;
        Pelk_ProjectInfo tour;
        for (int rc = Pelk_Client_GetFirstTourProject(&tour); rc == 1; rc = Pelk_Client_GetNextTourProject(&tour))
            tours.push_back(tour);
        return tours;
    }

    static std::vector<Pelk_ViewProjectInfo> ListedViews()
    {
        std::vector<Pelk_ViewProjectInfo> views;
        Pelk_ViewProjectInfo view;
        for (int rc = Pelk_Client_GetFirstViewProject(&view); rc == 1; rc = Pelk_Client_GetNextViewProject(&view))
            views.push_back(view);
        return views;
    }

    static int ListedDevices(int groupId)
    {
        std::vector<Pelk_DeviceInfo> devices(16);
        int count = static_cast<int>(devices.size());
        return Pelk_Client_GetLocalDeviceList(groupId, devices.data(), &count) < 0 ? -1 : count;
    }

    static std::set<std::string> ListedGroups()
    {
        std::vector<Pelk_DeviceGroupInfo> groups(16);
        int count = static_cast<int>(groups.size());
        std::set<std::string> names;
        if (Pelk_Client_GetGroupList(groups.data(), &count) < 0)
            return names;
        for (int i = 0; i < count; ++i)
            names.insert(groups[static_cast<size_t>(i)].Name);
        return names;
    }

    // Rows of one of the user's tables, read from its file beside the library's connection.
    int TableRows(const QString& file, const QString& statement)
    {
        int rows = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("user-data-load"));
            db.setDatabaseName(m_base.Path() + QStringLiteral("/data/users/admin/") + file);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(statement) && query.next())
                    rows = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("user-data-load"));
        return rows;
    }
};

// Keeps two cores busy while it lives: the library's threads get the processor late, as on a
// machine that is starting many programs at once.
class BusyCores
{
public:
    BusyCores()
    {
        for (int i = 0; i < 2; ++i) {
            m_threads.emplace_back([this] {
                unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    ++spins;
                m_spins.fetch_add(spins, std::memory_order_relaxed);
            });
        }
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_spins{0};
    std::vector<std::thread> m_threads;
};

} // namespace

TEST_F(UserDataLoad, EverythingStoredIsListedAtOnceAndWhatIsAddedAtOnceIsKept)
{
    // The user's folder: a group, devices in it and outside it, two tours and two views.
    ASSERT_EQ(Login("admin", "tovek"), 1);
    const int yard = Pelk_Client_AddGroup("Yard");
    ASSERT_GT(yard, 0);
    for (int i = 0; i < kDevices; ++i) {
        const std::string name = "cam" + std::to_string(i);
        const std::string address = "127.0.0." + std::to_string(i + 1);
        ASSERT_GT(Pelk_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "pw", 0, name.c_str(), i % 2 ? yard : 0),
                  0)
            << name;
    }
    int key = 0;
    ASSERT_TRUE(AppendTour("Gate", &key));
    ASSERT_TRUE(AppendTour("Hall", &key));
    PlayWindows();
    ASSERT_EQ(Pelk_Client_CreateViewProject("Front", 0, 4), 1);
    ASSERT_EQ(Pelk_Client_CreateViewProject("Back", 0, 4), 2);

    std::set<int> tourKeys = {1, 2};
    std::set<int> viewKeys = {1, 2};
    {
        BusyCores busy;
        for (int start = 0; start < kStarts; ++start) {
            SCOPED_TRACE(start);
            Restart();
            ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
            // Listed at once: what the folder holds, nothing missing, nothing twice.
            EXPECT_EQ(ListedGroups(), (std::set<std::string>{CDeviceInfoManager::kDefaultGroupName, "Yard"}));
            EXPECT_EQ(ListedDevices(0), kDevices / 2);
            EXPECT_EQ(ListedDevices(yard), kDevices / 2);
            EXPECT_EQ(Pelk_Client_GetTourProjectsCount(), static_cast<int>(tourKeys.size()));
            EXPECT_EQ(ListedViews().size(), viewKeys.size());

            // Added at once: a key nobody holds.
            ASSERT_TRUE(AppendTour("Tour " + std::to_string(start), &key));
            EXPECT_TRUE(tourKeys.insert(key).second) << "tour key " << key << " given twice";
            PlayWindows();
            const std::string viewName = "View " + std::to_string(start);
            const int view = Pelk_Client_CreateViewProject(viewName.c_str(), 0, 4);
            ASSERT_GT(view, 0);
            EXPECT_TRUE(viewKeys.insert(view).second) << "view key " << view << " given twice";
        }
    }

    Restart();
    ASSERT_EQ(Login("admin", "tovek"), 1);
    std::set<int> listedTours;
    for (const Pelk_ProjectInfo& tour : ListedTours())
        listedTours.insert(tour.TourIndex);
    EXPECT_EQ(listedTours, tourKeys);
    std::set<int> listedViews;
    for (const Pelk_ViewProjectInfo& view : ListedViews())
        listedViews.insert(view.ProjectID);
    EXPECT_EQ(listedViews, viewKeys);
    // One row per project: no key was written twice.
    EXPECT_EQ(TableRows(QStringLiteral("tour.db"), QStringLiteral("SELECT COUNT(*) FROM Projects")),
              static_cast<int>(tourKeys.size()));
    EXPECT_EQ(TableRows(QStringLiteral("view.db"), QStringLiteral("SELECT COUNT(*) FROM Projects")),
              static_cast<int>(viewKeys.size()));
}
