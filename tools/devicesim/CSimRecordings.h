// The recordings a simulated device holds: for every channel a row of files through one
// day, each a short piece of the main stream with its private frame headers.
#ifndef DEVICESIM_CSIMRECORDINGS_H
#define DEVICESIM_CSIMRECORDINGS_H

#include "CSimMedia.h"
#include "Quoril.h"

#include <QDate>
#include <QDateTime>
#include <vector>

class CSimRecordings
{
public:
    struct Recording {
        int channel = 0;
        int index = 0;
        QDateTime begin;
        QDateTime end;
        int frames = 0;
        int type = QUORIL_FILE_REGULAR;
        QByteArray name;
        uint32_t size = 0;
    };

    // `midnight`: every channel also holds a file from 23:50 on `day` to 00:10 on the next.
    void Build(const CSimMedia& media, int channels, int perChannel, const QDate& day, bool midnight = false);

    // Files of the channel that overlap [begin, end) and match the type (0 all), by begin time.
    std::vector<const Recording*> Find(int channel, int fileType, const QDateTime& begin, const QDateTime& end) const;
    const Recording* FindByName(int channel, const QByteArray& name) const;
    // The file of the channel that begins and ends at these times (invalid times never match).
    const Recording* FindByTimes(int channel, const QDateTime& begin, const QDateTime& end) const;
    // The file's bytes, the same on every call.
    quoril::wire::Bytes Content(const Recording& recording) const;

    static QuorilFileRecord ToFileRecord(const Recording& recording);

private:
    const CSimMedia* m_media = nullptr;
    std::vector<std::vector<Recording>> m_channels;
};

#endif
