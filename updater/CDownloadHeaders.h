// The checks of an installer answer's headers, made as soon as they arrive so that an error
// page is not even downloaded: the status, the size announced once and readably, a range that
// is the whole file, and a plain body (no encoding, no text page).
#pragma once

#include <QString>
#include <QtGlobal>

class QNetworkReply;

class CDownloadHeaders
{
public:
    // What the server announced as the size of the whole file, or an error text.
    struct Announcement {
        qint64 length = -1;
        QString problem;
    };

    // The announced size of the whole file (-1 for chunked framing), or the problem.
    static Announcement check(const QNetworkReply* reply);
};
