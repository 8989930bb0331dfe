// The one owner of the item models several function windows show at once (device trees, the
// LAN search list, added devices, views, alarms, map, tours, batch upgrade). Windows attach
// views to these models and never keep copies of their own. Made before the login: making it
// makes the client facade, which starts the client library. GUI thread only.
#pragma once

#include "shell/ILanSearchList.h"

#include <QObject>

#include <array>

class QStandardItemModel;

class CModelManager : public QObject, public ILanSearchList
{
    Q_OBJECT
public:
    static constexpr int kModelCount = 12;

    static CModelManager* instance();
    static void destroyInstance();

    // The model of that number (0-11), or null.
    QStandardItemModel* model(int number) const;

    QAbstractItemModel* lanSearchList() override;

signals:
    // (rows of the alarm list, rows not yet processed)
    void updateUnprocessedAlarmNum(int rows, int unprocessed);

private:
    CModelManager();
    ~CModelManager() override;

    std::array<QStandardItemModel*, kModelCount> m_models{};
    int m_unprocessedAlarmNum = 0;
};
