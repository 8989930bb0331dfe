// What the facade's tests share: one facade per test program over the real library in a
// throw-away base folder with user admin logged in, a recording alarm-sound player, and row
// counts read straight from the user's logs.db.
#pragma once

#include "ground/CAlarmSound.h"
#include "ground/CGlobalData.h"
#include "ground/CGlobalLogic.h"
#include "ground/CSqlLogManager.h"
#include "ground/IAlarmSoundPlayer.h"

#include "WaitUntil.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

struct RecordingSoundPlayer : IAlarmSoundPlayer {
    void play(const QString& filePath) override { played.append(filePath); }
    QStringList played;
};

// Runs `statement` on the user's logs.db once everything queued has been written and hands
// its query to `read`; false when it could not run.
template <typename Read>
bool onLogs(const QString& statement, Read read)
{
    CSqlLogManager* logs = CSqlLogManager::instance();
    if (!logs || !logs->waitUntilWritten(30000))
        return false;
    bool ran = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("facade-test"));
        db.setDatabaseName(logs->databaseFile());
        if (db.open()) {
            QSqlQuery query(db);
            ran = query.exec(statement);
            if (ran)
                read(query);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("facade-test"));
    return ran;
}

// Rows of a logs.db table matching `where` (SQL), after everything queued has been written.
inline int logRows(const char* table, const QString& where = QStringLiteral("1"))
{
    int rows = -1;
    onLogs(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where), [&](QSqlQuery& query) {
        if (query.next())
            rows = query.value(0).toInt();
    });
    return rows;
}

// Removes the rows of a logs.db table matching `where` (SQL) once everything queued has been
// written, so a test's records do not stay for a later run of the same test.
inline bool removeLogRows(const char* table, const QString& where)
{
    return onLogs(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), where), [](QSqlQuery&) {});
}

// Logs `name` in and waits until the login is logged: the login's load pass ends with event
// (3, 21), which the facade records as one more login row. Logging in the user already logged
// in starts no pass.
inline int loginAndWaitForStores(const QString& name, const QString& password)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const QString loginRows = QStringLiteral("SubLogType = 1");
    Pelk_UserInfo current;
    const bool anyoneIn = facade->getLoginedUser(&current) == 1 && current.Name[0] != '\0';
    const bool newPass = !anyoneIn || QString::fromUtf8(current.Name) != name;
    // Before the first login there is no log file to count in: asking for one then would make a
    // log manager that refuses every record.
    const int before = anyoneIn && newPass ? logRows("operateLogInfo", loginRows) : 0;
    const int result = facade->userLogin(name, password, 0, QString());
    if (result == 1 && newPass) {
        EXPECT_TRUE(waitUntil([&] { return logRows("operateLogInfo", loginRows) > before; }, 30000))
            << "the load pass of " << name.toStdString() << "'s login never ended";
    }
    return result;
}

// Removes a device and waits until it is gone. The library keeps a device whose logout has
// not answered within its limit (the removal then reports a time-out) and the logout goes on:
// a later removal takes the device. Left in the list, it would refuse the next suite's add of
// the same address or name.
inline bool removeDeviceAndWait(int device, int budgetMs = 60000)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    return waitUntil(
        [&] {
            Pelk_DeviceInfo info;
            return facade->getDeviceInfo(device, &info) < 1 || facade->removeDevice(device) >= 0;
        },
        budgetMs);
}

// Logs `name` in for the life of the guard, then logs the user before it in again: tests of one
// program share the library's logged-in user, and each file's environment logs in its own.
class CUserSwitch
{
public:
    CUserSwitch(const QString& name, const QString& password)
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        Pelk_UserInfo before;
        if (facade->getLoginedUser(&before) == 1 && before.Name[0] != '\0') {
            m_name = QString::fromUtf8(before.Name);
            m_password = QString::fromUtf8(before.Password);
        }
        m_switched = loginAndWaitForStores(name, password) == 1;
    }
    ~CUserSwitch()
    {
        if (m_switched && !m_name.isEmpty())
            loginAndWaitForStores(m_name, m_password);
    }
    CUserSwitch(const CUserSwitch&) = delete;
    CUserSwitch& operator=(const CUserSwitch&) = delete;
    bool switched() const { return m_switched; }

private:
    QString m_name;
    QString m_password;
    bool m_switched = false;
};

// The library reads its base folder from ORVANE_HOME when it starts, so the folder is set
// before the facade (and with it the library) exists; the facade lives for the whole program.
class FacadeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(s_base->isValid());
        qputenv("ORVANE_HOME", s_base->path().toUtf8());
        CAlarmSound::setPlayer(&s_player);
        CGlobalLogic* facade = CGlobalLogic::instance();
        ASSERT_NE(facade, nullptr);
        ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()), 1);
        // The login's load pass ends with event (3, 21), which the facade logs: the user's
        // stores are loaded once that record is there.
        ASSERT_TRUE(waitUntil([] { return logRows("operateLogInfo", QStringLiteral("SubLogType = 1")) >= 1; }, 30000));
    }
    void TearDown() override
    {
        CGlobalLogic::destroyInstance();
        // Made once: the library is not started a second time.
        EXPECT_EQ(CGlobalLogic::instance(), nullptr);
        CAlarmSound::setPlayer(nullptr);
    }

    static QString basePath() { return s_base->path(); }
    static RecordingSoundPlayer& player() { return s_player; }

private:
    static inline std::unique_ptr<QTemporaryDir> s_base = std::make_unique<QTemporaryDir>();
    static inline RecordingSoundPlayer s_player;
};
