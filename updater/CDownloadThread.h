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
class QFile;
class QNetworkReply;
class QSslConfiguration;
class QTimer;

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
    // Bytes written and bytes announced, each time the whole percent they make changes; nothing
    // for an answer of no announced size.
    void updateDownloadProgress(qint64 received, qint64 total);
    // The transfer has ended and its outcome is final; see succeeded().
    void downloadFinished();

protected:
    void run() override;

private:
    struct Transfer;

    bool download(const QUrl& url, const QString& folder, int offset);
    // A valid https:// address, and the SHA-256 the download must match when one is required.
    bool acceptAddress(const QUrl& url, QByteArray& sha256, bool& sha256Required);
    // The download folder made when missing, and a fresh "<name>.part" in it opened for writing;
    // `target` is the installer's final path.
    bool openPartFile(const QUrl& url, const QString& folder, QFile& part, QString& target);
    // One GET from `offset` into `part`, bounded by size, stall and deadline; fails on any fault.
    void transfer(const QUrl& url, int offset, const QSslConfiguration& tls, const QString& folder, QFile& part);
    // The size bound: the largest installer taken, lowered by the free space of the folder's disk.
    void boundBySpace(Transfer& t, const QString& folder);
    void checkHeadersOnce(Transfer& t, QNetworkReply& reply);
    // Writes what the reply brings into `part`, and notes stalls, overruns and certificate errors.
    void follow(Transfer& t, QNetworkReply& reply, QFile& part, QEventLoop& loop, QTimer& stallTimer,
                QTimer& deadlineTimer);
    // Appends what arrived to `part` within the size bound and tells the progress; false, with
    // the problem noted, when it does not fit or cannot be written.
    bool keep(Transfer& t, QFile& part, const QByteArray& chunk);
    // Runs the transfer to its end (or its stop) and takes what is still buffered.
    void receive(Transfer& t, QNetworkReply& reply, QFile& part);
    // The transfer's verdict, the first fault found named to the operator.
    void judge(const Transfer& t, const QNetworkReply& reply, QFile& part);
    // The verified part file renamed to its name and made readable (runnable unless a package).
    bool keepInstaller(QFile& part, const QString& target);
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
