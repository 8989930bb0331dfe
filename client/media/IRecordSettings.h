#pragma once
// The local-recording settings of the logged-in user as the media modules read them. The client
// context implements it; the lifecycle hands it to the live-view and record modules with their
// parts. Null while the library's state does not exist.

#include <QString>

// Local-recording options as the recording code asks for them.
struct RecordOptions {
    QString paths[4];
    int overwrite = 1;
    int packageMinutes = 0; // length of one recorded file; 0 means the recorder's own 3 minutes
    int reserved1 = 0;
    int reserved2 = 15;
    int reserved3 = 0;

    // The length the record-package check uses.
    int PackageMinutesOrDefault() const { return packageMinutes > 0 ? packageMinutes : 3; }
};

class IRecordSettings
{
public:
    virtual ~IRecordSettings() = default;
    // The local-recording options. 0.
    virtual int GetRecordOptions(RecordOptions& out) const = 0;
    // The user's record folder.
    virtual QString GetRecordPath() const = 0;
};
