// Recordings a previous run left behind: files its kill or power failure cut off, and files
// whose close never reached the index. Each record folder is looked at once a run, before
// anything is recorded into it: AVI files that were never finished, of our writer or the
// player's own recordings, are finished (AviFileRepair), files of 2048 bytes or less go (as they do when a recording closes), and
// every other recording missing from the index gets its row.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class CStorageManager;

class CRecordFileRecovery
{
public:
    // A recording the previous run was still writing when it ended without a quit: its tag
    // names its camera, and the index did not hold it.
    struct Cut {
        int device = 0;
        int channel = 0;
        int window = 0; // from 0
        bool manual = false;
        qint64 end = 0; // seconds since 1970, the end its frames tell
    };
    struct Result {
        int repaired = 0;
        int indexed = 0;
        int removed = 0;
        std::vector<Cut> cut; // in the order indexed
    };

    // The vendor of a device (Pelk_DeviceInfo::Vendor), -1 when the device is not known.
    using VendorOf = std::function<int(int device)>;

    // Looks at `folder`/<window + 1>/<yyyyMMddhhmmsszzz>.(avi|h264|h265), leaving alone every
    // file changed at or after `before` (milliseconds since 1970): it may be recording now. To the
    // millisecond, as a program killed and started again at once leaves its last writes in the
    // second the new run starts in. A row
    // takes device, channel, type and provider from the recording's tag (device 0, channel 0,
    // manual and provider 0 without one; a tag of an older run without the provider takes the
    // device's vendor from `vendorOf`), the window of its folder, its start from its name and
    // the end its frames tell, never after its last write (its last write for a raw stream).
    static Result Run(const QString& folder, qint64 before, CStorageManager& store, const VendorOf& vendorOf = {});
};
