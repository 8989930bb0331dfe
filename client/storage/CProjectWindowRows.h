// CProjectWindowRows: the ProjectVideo rows of one tour project or saved view, one row per
// window of the page. tour.db and view.db keep these rows in tables of the same shape; only
// the column that names the owning project differs (ProjectIndex in tour.db, ProjectID in
// view.db), so both stores write and read them through this one piece.
#pragma once

#include "api/PelkClient.h"

#include <QSqlQuery>
#include <QString>

class CProjectWindowRows
{
public:
    using Windows = Pelk_ProjectWindow[PELK_WINDOWS_PER_PAGE];

    // `keyColumn` (of ProjectVideo) and `projectKeyColumn` (of Projects) are fixed column names
    // of the store's schema, never values from outside.
    CProjectWindowRows(const QString& keyColumn, const QString& projectKeyColumn);

    // The key for a new project: above every key either table holds and at least `listedNext`
    // (the store's own list). A project added before the store's table is read, or after a read
    // that failed, so never takes a stored project's key, whose windows it would join. False
    // when the tables cannot be read.
    bool FreeKey(QSqlQuery& query, int listedNext, int& key) const;

    // Fills `windows` from the rows of project `key`. Rows whose window number lies outside
    // the page are skipped; windows without a row are left as they are. False when the
    // select fails (nothing is filled).
    bool Read(QSqlQuery& query, int key, Windows& windows) const;
    // Writes one row per window for project `key`.
    bool Insert(QSqlQuery& query, int key, const Windows& windows) const;
    // Rewrites the rows of project `key`; a window whose row was lost earlier is written again.
    bool Update(QSqlQuery& query, int key, const Windows& windows) const;
    // Deletes every row of project `key`.
    bool Remove(QSqlQuery& query, int key) const;

private:
    bool InsertOne(QSqlQuery& query, int key, int wndNo, const Pelk_ProjectWindow& window) const;

    QString m_largestKey;
    QString m_select;
    QString m_insert;
    QString m_update;
    QString m_delete;
};
