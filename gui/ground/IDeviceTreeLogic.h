// What the device panel asks of the client library: removing a saved view from its view list,
// and the object whose `config` signal carries the tree's request to configure a device. The
// live slice includes it; a panel made without it offers no removal. The facade implements it.
#pragma once

class CLogicSignals;

class IDeviceTreeLogic
{
public:
    virtual ~IDeviceTreeLogic() = default;

    virtual CLogicSignals* notifier() = 0;
    virtual int removeViewProject(int projectId) = 0;
};
