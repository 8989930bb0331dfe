// Where the wizard finds the devices the LAN search has reported: the model manager's search
// list (one row per device found, roles in widgets/ItemRoles.h), or none.
#pragma once

class QAbstractItemModel;

class ILanSearchList
{
public:
    virtual ~ILanSearchList() = default;
    virtual QAbstractItemModel* lanSearchList() = 0;
};
