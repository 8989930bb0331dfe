// CDeviceInfoManager: the devices and groups of the logged-in user.
//
// A local account keeps them in devices.db in its data folder and mirrors every row in memory;
// a cloud account keeps them in memory only. Lookups hand out copies made under the lock, never
// pointers into the store. Group 0 ("Default Group") is never a row.
#pragma once

#include "api/PelkClient.h"
#include "storage/CSqlStore.h"

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>

#include <functional>
#include <map>

class CDeviceInfoManager : public QObject, public CSqlStore, public CStoreInstance<CDeviceInfoManager>
{
    Q_OBJECT
public:
    // accountKind 0 opens "<dataDir>/devices.db"; any other kind keeps everything in memory.
    CDeviceInfoManager(const QString& dataDir, int accountKind);
    ~CDeviceInfoManager() override;

    bool IsCloud() const { return m_cloud; }

    bool readAllDevices();
    bool readAllGroups();

    // The most devices a store takes, by add or by import.
    static constexpr int kMaxDevices = 1000;

    // Sets device.ID; `failure`, when given, receives why the row was not written.
    bool insertDevice(Pelk_DeviceInfo& device, QString* failure = nullptr);
    // Changes the stored fields (those with a column) of the held device and its row. The
    // run-time fields (login handle and result, connect mode, upgrade handle, ownership) stay
    // as held: a login may have ended since the caller read the record. `device` receives the
    // record as held afterwards. False for an unknown id or a text holding a control character.
    bool updateDevice(Pelk_DeviceInfo& device);
    bool deleteDevice(int id);                     // whether the row went (cloud: whether held)
    bool insertGroup(Pelk_DeviceGroupInfo& group); // sets group.ID

    // Why addDevice did not add a device.
    enum class AddResult { Added, TooMany, NameInUse, AddressInUse, NoGroup, BadText, StoreFailed };
    // The add rules and the insert under one lock, so that adds running at once never both
    // pass a check: fewer than kMaxDevices held, no control character in a text, the name
    // free, the address free (an empty one clashes with nothing), the group there. Sets
    // device.ID when added.
    AddResult addDevice(Pelk_DeviceInfo& device);
    // Why the last add that gave StoreFailed failed: the file and the reason.
    QString addFailure() const;
    // Adds a group unless one has its name (checked and inserted under the same lock): the
    // new id, -1 when the name is in use, 0 when the store failed.
    int addGroup(Pelk_DeviceGroupInfo& group);
    // True when a text of the record holds a control character (line breaks and the like):
    // such a text would break the one-line-per-device backup file.
    static bool HasControlText(const Pelk_DeviceInfo& device);
    bool updateGroup(int id, const Pelk_DeviceGroupInfo& group);
    bool deleteGroup(int id);

    // Lookups copy the held record into `out`; false when none matches.
    bool getDeviceInfo(int id, Pelk_DeviceInfo& out) const;
    bool getGroupInfo(int id, Pelk_DeviceGroupInfo& out) const;
    bool getDeviceInfoByName(const QString& name, Pelk_DeviceInfo& out) const;
    bool getDeviceInfoByAddress(const QString& address, Pelk_DeviceInfo& out) const;
    bool getDeviceInfoByCloudID(const QString& cloudId, Pelk_DeviceInfo& out) const;
    // key: cloud ID, '_' and MAC, as a LAN search names a device.
    bool getDeviceInfoByID(const char* key, Pelk_DeviceInfo& out) const;
    bool getDeviceInfoByLoginHandle(int handle, Pelk_DeviceInfo& out) const;
    bool getDeviceInfoByUpgradeHandle(int handle, Pelk_DeviceInfo& out) const;
    bool getDeviceInfoByIndex(int index, Pelk_DeviceInfo& out) const;
    int getDeviceIndexByID(int id) const;
    bool getGroupInfoByName(const QString& name, Pelk_DeviceGroupInfo& out) const;
    int deviceCount() const;
    int groupCount() const;

    // The shared first/next walks in ascending id order. A record removed during a walk is
    // skipped; the walk goes on with the next id.
    bool getFirstDeviceInfo(Pelk_DeviceInfo& out);
    bool getNextDeviceInfo(Pelk_DeviceInfo& out);
    bool getFirstGroupInfo(Pelk_DeviceGroupInfo& out);
    bool getNextGroupInfo(Pelk_DeviceGroupInfo& out);

    // Copies of every held device or group in id order (one lock, one pass).
    std::vector<Pelk_DeviceInfo> devices() const;
    std::vector<Pelk_DeviceGroupInfo> groups() const;
    // The devices of one group in id order, straight into `out` (at most `capacity` of them);
    // how many were copied.
    int groupDevices(int groupId, Pelk_DeviceInfo* out, int capacity) const;

    // Changes a held record in place under the lock (run-time fields such as the login
    // handle); false when no device has that id. The row is not written.
    bool modifyDevice(int id, const std::function<void(Pelk_DeviceInfo&)>& change);

    int readDeviceFromDB(int id, Pelk_DeviceInfo* out) const;
    int readGroupFromDB(int id, Pelk_DeviceGroupInfo* out) const;

    // devices.backup in `folder`. Export: 0, or -1 when the file cannot be written or a local
    // store's table cannot be read (an existing backup is then left as it was).
    // Import: the number of devices added (0 or more); -1 when the file is missing or
    // unreadable, and for a store without an open database or a cloud store (nothing is
    // created then). `skipped` receives the number of lines refused: not a device, a text with
    // a control character, an insert that failed for another reason than the id being taken
    // already, and every device past kMaxDevices.
    int exportDevicesDB(const QString& folder) const;
    int importDevicesDB(const QString& folder, int* skipped = nullptr);

    static const char* const kDefaultGroupName;

    // One line of devices.backup: the 16 column values in table order (integers for the
    // numeric columns, texts for the others) and back. ParseBackupLine accepts exactly the
    // lines BackupLine writes (quotes inside texts doubled) and nothing else.
    static QString BackupLine(const QVariantList& values);
    static bool ParseBackupLine(const QString& line, QVariantList& values);

private:
    // Brings the table of an earlier version's file up to the columns this one writes.
    void AddMissingColumns();
    void ReadRow(const QSqlQuery& query, Pelk_DeviceInfo& device) const;
    QVariantList RowValues(const Pelk_DeviceInfo& device) const;
    template <typename Match>
    bool FindDevice(Match match, Pelk_DeviceInfo& out) const;
    int FreeCloudId(const std::map<int, Pelk_DeviceInfo>& held) const;

    const bool m_cloud;
    // Held by the adds (devices and groups) and the import across their checks and inserts.
    mutable QMutex m_addMutex;
    QString m_addFailure;
    mutable QRecursiveMutex m_deviceMutex;
    std::map<int, Pelk_DeviceInfo> m_devices;
    int m_deviceCursor = 0; // id of the last record a walk returned; 0 before the first
    mutable QRecursiveMutex m_groupMutex;
    std::map<int, Pelk_DeviceGroupInfo> m_groups;
    int m_groupCursor = -1;
};
