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

    // `keyColumn` is a fixed column name of the store's schema, never a value from outside.
    explicit CProjectWindowRows(const QString& keyColumn);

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

    QString m_select;
    QString m_insert;
    QString m_update;
    QString m_delete;
};
