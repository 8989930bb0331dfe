/*
 * Keeps the windows of one page as ProjectVideo rows, working on a query object that the caller
 * supplies, so the caller decides on which connection the statements run. The constructor builds
 * the statement texts once with the store's column names filled in, and the other methods only
 * bind values to them. A new project takes its key from FreeKey before Insert writes its rows;
 * Read, Update and Remove then reach them by that key.
 */
#include "storage/CProjectWindowRows.h"

#include "storage/CSqlStore.h"

#include <algorithm>
#include <limits>

CProjectWindowRows::CProjectWindowRows(const QString& keyColumn, const QString& projectKeyColumn)
    : m_largestKey(QStringLiteral("SELECT MAX(IFNULL((SELECT MAX(%1) FROM Projects), 0), "
                                  "IFNULL((SELECT MAX(%2) FROM ProjectVideo), 0))")
                       .arg(projectKeyColumn, keyColumn))
    , m_select(QStringLiteral("SELECT * FROM ProjectVideo WHERE %1 = ?").arg(keyColumn))
    , m_insert(QStringLiteral("INSERT INTO ProjectVideo (%1, WndNo, DeviceID, Channel, Stream, isValid)"
                              "VALUES(?, ?, ?, ?, ?, ?)")
                   .arg(keyColumn))
    , m_update(QStringLiteral("UPDATE ProjectVideo SET DeviceID=?, Channel=?,Stream=?,isValid=? WHERE %1=? AND WndNo=?")
                   .arg(keyColumn))
    , m_delete(QStringLiteral("DELETE From ProjectVideo WHERE %1=?").arg(keyColumn))
{
}

bool CProjectWindowRows::FreeKey(QSqlQuery& query, int listedNext, int& key) const
{
    if (!CSqlStore::Exec(query, m_largestKey) || !query.next())
        return false;
    bool read = false;
    const qint64 largest = query.value(0).toLongLong(&read);
    // A key past the keys' range leaves nothing to take.
    if (!read || largest >= std::numeric_limits<int>::max())
        return false;
    // With 7 as the largest stored key and 5 as listedNext the key is 8; with both tables empty
    // the IFNULLs yield 0, so it is at least 1. The check above keeps the addition from
    // overflowing.
    key = std::max(listedNext, static_cast<int>(largest) + 1);
    return true;
}

bool CProjectWindowRows::Read(QSqlQuery& query, int key, Windows& windows) const
{
    if (!CSqlStore::Exec(query, m_select, {key}))
        return false;
    while (query.next()) {
        // SELECT * is read by position, so the table's column order matters: window number at 2,
        // device, channel and stream at 3 to 5, isValid at 6.
        const int wndNo = query.value(2).toInt();
        if (wndNo < 0 || wndNo >= PELK_WINDOWS_PER_PAGE)
            continue; // no window of the page can hold it
        Pelk_ProjectWindow& window = windows[wndNo];
        window.isValid = query.value(6).toInt() != 0 ? 1 : 0;
        window.DeviceID = query.value(3).toInt();
        window.Channel = query.value(4).toInt();
        window.Stream = query.value(5).toInt();
    }
    return true;
}

bool CProjectWindowRows::InsertOne(QSqlQuery& query, int key, int wndNo, const Pelk_ProjectWindow& window) const
{
    return CSqlStore::Exec(query, m_insert,
                           {key, wndNo, window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0});
}

bool CProjectWindowRows::Insert(QSqlQuery& query, int key, const Windows& windows) const
{
    // The first failed row ends the loop; rows inserted before it stay unless the caller rolls
    // back.
    for (int wndNo = 0; wndNo < PELK_WINDOWS_PER_PAGE; ++wndNo) {
        if (!InsertOne(query, key, wndNo, windows[wndNo]))
            return false;
    }
    return true;
}

bool CProjectWindowRows::Update(QSqlQuery& query, int key, const Windows& windows) const
{
    for (int wndNo = 0; wndNo < PELK_WINDOWS_PER_PAGE; ++wndNo) {
        const Pelk_ProjectWindow& window = windows[wndNo];
        if (!CSqlStore::Exec(query, m_update,
                             {window.DeviceID, window.Channel, window.Stream, window.isValid != 0 ? 1 : 0, key, wndNo}))
            return false;
        // No row affected means that this window has no row yet, so it is inserted with the same
        // values.
        if (query.numRowsAffected() == 0 && !InsertOne(query, key, wndNo, window))
            return false;
    }
    return true;
}

bool CProjectWindowRows::Remove(QSqlQuery& query, int key) const
{
    return CSqlStore::Exec(query, m_delete, {key});
}
