// Helpers shared by the SQLite store tests: a temporary folder and a capture of the
// failures the stores report.
#pragma once

#include "storage/CSqlStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Collects what the stores report while it lives.
class StoreReports
{
public:
    StoreReports()
    {
        CSqlStore::SetFailureReporter([this](const QString& line, const QString& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!line.isEmpty())
                m_lines << line;
            if (!text.isEmpty())
                m_events << text;
        });
    }
    ~StoreReports() { CSqlStore::SetFailureReporter(nullptr); }
    QStringList Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    QStringList Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    QStringList m_events;
};

// Column names and declared types of a table, read with PRAGMA table_info on a connection
// of the test's own.
inline std::vector<std::pair<std::string, std::string>> TableInfo(const QString& file, const QString& table)
{
    std::vector<std::pair<std::string, std::string>> columns;
    const QString name = QStringLiteral("table-info-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (query.next())
                columns.emplace_back(query.value(1).toString().toStdString(), query.value(2).toString().toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return columns;
}

// Runs one statement on a connection of the test's own; returns the first value of the first row.
inline QVariant SqlValue(const QString& file, const QString& sql)
{
    QVariant value;
    const QString name = QStringLiteral("sql-value-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Runs `statements` in order on a connection of the test's own (a file made as another program
// or an earlier version would have made it); false at the first that fails.
inline bool SqlRun(const QString& file, const QStringList& statements)
{
    bool ok = true;
    const QString name = QStringLiteral("sql-run");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            if (!ok || !query.exec(statement)) {
                ok = false;
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
