// Fetches the installer on its own thread, only over https:// from a verified peer
// (the system's authorities plus an optional CA file): one GET for the whole file from
// byte 0, streamed into "<name>.part" inside the download folder and renamed to its
// name only when the reply was a complete, plain 200 or 206 answer of the announced
// length and, when one is required, the SHA-256 the update named. Anything else (error page, redirection, cut, stalled or endless transfer,
// untrusted certificate) leaves no file behind.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

class QEventLoop;
class QSslConfiguration;

class CDownloadThread : public QThread
{
    Q_OBJECT

public:
    // A transfer that brings no byte for this long is given up.
    static constexpr int kDefaultStallTimeoutMs = 60000;
    // However steadily bytes come, a transfer that lasts longer than this is given up.
    static constexpr int kDefaultDeadlineMs = 2 * 60 * 60 * 1000;
    // No installer of this product comes near this; a larger answer is refused before it fills
    // the disk of a workstation that records.
    static constexpr qint64 kDefaultMaxBytes = 1024LL * 1024 * 1024;
    // The trusted certificate file: the system's whole bundle is a few hundred kilobytes.
    static constexpr qint64 kMaxCaFileBytes = 8LL * 1024 * 1024;
    // Free space the download always leaves on its disk for the recordings.
    static constexpr qint64 kFreeSpaceReserve = 512LL * 1024 * 1024;

    explicit CDownloadThread(QObject* parent = nullptr);
    ~CDownloadThread() override;

    void setDownloadInfo(const QString& url, const QString& downloadDir);
    void setStallTimeout(int milliseconds);
    void setDeadline(int milliseconds);
    // The largest installer taken; the free space of the download folder's disk less
    // kFreeSpaceReserve bounds it further.
    void setMaxBytes(qint64 bytes);
    // A PEM file of further authorities to trust besides the system's; empty for none.
    void setCaFile(const QString& path);
    // From now on a download succeeds only with this SHA-256 (CInstallerDigest::kSize bytes);
    // an empty or malformed one refuses every download before any request is sent.
    void requireSha256(const QByteArray& digest);

    // Path of the verified installer; empty unless the download succeeded.
    QString downloadedFile() const;
    bool succeeded() const;
    // Why the download failed, for the operator; empty on success.
    QString errorText() const;

    // Ends a running transfer; the partial file is removed. Safe from any thread.
    void stopDownload();

    // The file name the installer gets: the last component of the URL's path with every
    // character but letters, digits and . _ - + ~ made "_", when that is one harmless name
    // (not hidden, no option, no ".."); otherwise `fallbackFileName()`.
    static QString safeFileName(const QUrl& url);
    static QString fallbackFileName();

signals:
    // Bytes received and bytes announced (-1 while unknown), as the transfer goes.
    void updateDownloadProgress(qint64 received, qint64 total);
    // The transfer has ended and its outcome is final; see succeeded().
    void downloadFinished();

protected:
    void run() override;

private:
    bool download(const QUrl& url, const QString& folder, int offset);
    bool secureConfiguration(QSslConfiguration& tls);
    void fail(const QString& text);

    mutable QMutex m_mutex;
    QString m_url;
    QString m_downloadDir;
    QString m_filePath;
    QString m_error;
    QString m_caFile;
    QByteArray m_sha256;
    bool m_sha256Required = false;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;
    int m_deadlineMs = kDefaultDeadlineMs;
    qint64 m_maxBytes = kDefaultMaxBytes;
    bool m_stopRequested = false;
    QEventLoop* m_loop = nullptr; // the running transfer's loop, guarded by m_mutex
};
