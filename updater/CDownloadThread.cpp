#include "CDownloadThread.h"

#include "CDownloadHeaders.h"
#include "CInstallerDigest.h"

#include "CDataFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStorageInfo>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

const char kPartSuffix[] = ".part";

} // namespace

CDownloadThread::CDownloadThread(QObject* parent) : QThread(parent) {}

CDownloadThread::~CDownloadThread()
{
    stopDownload();
    wait();
}

void CDownloadThread::setDownloadInfo(const QString& url, const QString& downloadDir)
{
    QMutexLocker locker(&m_mutex);
    m_url = url;
    m_downloadDir = downloadDir;
}

void CDownloadThread::setStallTimeout(int milliseconds)
{
    QMutexLocker locker(&m_mutex);
    m_stallTimeoutMs = milliseconds;
}

void CDownloadThread::setDeadline(int milliseconds)
{
    QMutexLocker locker(&m_mutex);
    m_deadlineMs = milliseconds;
}

void CDownloadThread::setMaxBytes(qint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    m_maxBytes = bytes;
}

void CDownloadThread::requireSha256(const QByteArray& digest)
{
    QMutexLocker locker(&m_mutex);
    m_sha256 = digest;
    m_sha256Required = true;
}

void CDownloadThread::setCaFile(const QString& path)
{
    QMutexLocker locker(&m_mutex);
    m_caFile = path;
}

QString CDownloadThread::downloadedFile() const
{
    QMutexLocker locker(&m_mutex);
    return m_filePath;
}

bool CDownloadThread::succeeded() const
{
    QMutexLocker locker(&m_mutex);
    return !m_filePath.isEmpty();
}

QString CDownloadThread::errorText() const
{
    QMutexLocker locker(&m_mutex);
    return m_error;
}

void CDownloadThread::stopDownload()
{
    QMutexLocker locker(&m_mutex);
    m_stopRequested = true;
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

QString CDownloadThread::fallbackFileName()
{
    return QStringLiteral("installer");
}

QString CDownloadThread::safeFileName(const QUrl& url)
{
    // The name is chosen by the update service and shown to the operator inside a command to
    // paste into a shell: only letters, digits and . _ - + ~ are kept, anything else becomes
    // "_", so no name can end a quote, start a command or expand a variable.
    QString name = url.fileName(QUrl::FullyDecoded);
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.'
            || u == u'_' || u == u'-' || u == u'+' || u == u'~';
        if (!kept)
            c = QLatin1Char('_');
    }
    // Not hidden, not taken for an option, not a way up.
    const bool safe = !name.isEmpty() && name.size() <= 200 && !name.contains(QLatin1String(".."))
        && !name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('-'));
    return safe ? name : fallbackFileName();
}

void CDownloadThread::fail(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    if (m_error.isEmpty())
        m_error = text;
}

bool CDownloadThread::secureConfiguration(QSslConfiguration& tls)
{
    if (!QSslSocket::supportsSsl()) {
        fail(tr("Secure connections are not available on this machine, so the installer cannot be downloaded."));
        return false;
    }
    QString caFile;
    {
        QMutexLocker locker(&m_mutex);
        caFile = m_caFile;
    }
    // The system's authorities, and no way to go on past a certificate error.
    tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (caFile.isEmpty())
        return true;
    // The file is named in a settings file others may edit: read as every data file is (a
    // regular file, bounded, never waiting on a pipe), then taken from memory, so a pipe or a
    // device never holds the check and a huge file never costs its size.
    QByteArray pem;
    const CDataFile::eRead read = CDataFile::Read(caFile, kMaxCaFileBytes, pem);
    if (read == CDataFile::ReadNotRegular) {
        fail(tr("The trusted certificate file \"%1\" is not a regular file.").arg(caFile));
        return false;
    }
    if (read == CDataFile::ReadTooLarge) {
        fail(tr("The trusted certificate file \"%1\" is larger than %2 MB.").arg(caFile).arg(kMaxCaFileBytes >> 20));
        return false;
    }
    const QList<QSslCertificate> authorities =
        read == CDataFile::ReadOk ? QSslCertificate::fromData(pem, QSsl::Pem) : QList<QSslCertificate>();
    if (authorities.isEmpty()) {
        fail(tr("The trusted certificate file \"%1\" cannot be read.").arg(caFile));
        return false;
    }
    // Adding to the configuration ends Qt's loading of the system's authorities on
    // demand, so they are listed here along with the file's.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
    return true;
}

void CDownloadThread::run()
{
    QString url;
    QString folder;
    {
        QMutexLocker locker(&m_mutex);
        url = m_url;
        folder = m_downloadDir;
        m_filePath.clear();
        m_error.clear();
    }
    download(QUrl::fromUserInput(url), folder, 0);
    emit downloadFinished();
}

// One transfer, from the request to its verdict: the bounds read once, and what went wrong.
struct CDownloadThread::Transfer {
    int stallTimeoutMs = kDefaultStallTimeoutMs;
    int deadlineMs = kDefaultDeadlineMs;
    qint64 maxBytes = kDefaultMaxBytes;
    qint64 limit = kDefaultMaxBytes;
    QString tooLarge;
    CDownloadHeaders::Announcement announced;
    bool headersChecked = false;
    QString certificateProblem;
    bool stalled = false;
    bool overdue = false;
    bool stopped = false;
    QString writeProblem;
    int shownPercent = -1;
};

bool CDownloadThread::download(const QUrl& url, const QString& folder, int offset)
{
    QByteArray sha256;
    bool sha256Required = false;
    if (!acceptAddress(url, sha256, sha256Required))
        return false;
    QSslConfiguration tls;
    if (!secureConfiguration(tls))
        return false;
    QFile part;
    QString target;
    if (!openPartFile(url, folder, part, target))
        return false;
    transfer(url, offset, tls, QFileInfo(target).absolutePath(), part);
    QString digestProblem;
    if (errorText().isEmpty() && sha256Required && !CInstallerDigest::matches(part.fileName(), sha256, &digestProblem))
        fail(digestProblem);

    if (!errorText().isEmpty()) {
        // Unlinked before the close: on a full disk the close's flush of the last buffered
        // bytes fails too, and QFile::remove() would then keep the file.
        ::unlink(QFile::encodeName(part.fileName()).constData());
        part.close();
        return false;
    }
    part.close();
    return keepInstaller(part, target);
}

bool CDownloadThread::acceptAddress(const QUrl& url, QByteArray& sha256, bool& sha256Required)
{
    if (!url.isValid()) {
        fail(tr("The download address \"%1\" is not valid.").arg(url.toString()));
        return false;
    }
    // What is downloaded here is run with the installation's rights: it must come from
    // the server it claims to come from, unchanged on the way.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        fail(tr("The installer is only downloaded over a secure connection (https://); "
                "the address \"%1\" is refused.")
                 .arg(url.toString()));
        return false;
    }
    {
        QMutexLocker locker(&m_mutex);
        sha256 = m_sha256;
        sha256Required = m_sha256Required;
    }
    if (sha256Required && sha256.size() != CInstallerDigest::kSize) {
        fail(tr("The update names no valid SHA-256 of the installer (\"#sha256=\" after the address); "
                "the address \"%1\" is refused.")
                 .arg(url.toString()));
        return false;
    }
    return true;
}

bool CDownloadThread::openPartFile(const QUrl& url, const QString& folder, QFile& part, QString& target)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkdir(folder)) {
        fail(tr("The download folder \"%1\" cannot be created.").arg(folder));
        return false;
    }
    const QString name = safeFileName(url);
    target = QDir(dir.absolutePath()).filePath(name);
    const QString partPath = target + QLatin1String(kPartSuffix);
    if (QFileInfo(target).absolutePath() != dir.absolutePath()) {
        fail(tr("The installer's file name is not usable."));
        return false;
    }

    // A fresh file, created by us: an old partial file or a link lying in the way is
    // removed rather than written through.
    QFile::remove(partPath);
    part.setFileName(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(tr("The file \"%1\" cannot be written: %2").arg(partPath, part.errorString()));
        return false;
    }
    return true;
}

void CDownloadThread::transfer(const QUrl& url, int offset, const QSslConfiguration& tls, const QString& folder,
                               QFile& part)
{
    QNetworkRequest request(url);
    request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    // Qt would otherwise unpack a compressed body behind our back and the size check
    // would compare the wrong numbers.
    request.setRawHeader("Accept-Encoding", "identity");
    // A redirection's own body is never the installer; it is refused below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(tls);

    Transfer t;
    {
        QMutexLocker locker(&m_mutex);
        t.stallTimeoutMs = m_stallTimeoutMs;
        t.deadlineMs = m_deadlineMs;
        t.maxBytes = m_maxBytes;
    }
    boundBySpace(t, folder);
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    receive(t, *reply, part);
    judge(t, *reply, part);
}

void CDownloadThread::boundBySpace(Transfer& t, const QString& folder)
{
    // What the disk can spare, the recordings' reserve kept: the answer's length is checked
    // against it first, and the bytes as they come, since a chunked answer names no length.
    const QStorageInfo disk(folder);
    const bool roomKnown = disk.isValid() && disk.bytesAvailable() >= 0;
    const qint64 room = roomKnown ? qMax<qint64>(0, disk.bytesAvailable() - kFreeSpaceReserve) : t.maxBytes;
    t.limit = qMin(t.maxBytes, room);
    // The disk's own free space, not what is left of it above the reserve: "0 MB" alone would
    // tell the operator nothing of a disk with hundreds of megabytes free.
    t.tooLarge = room < t.maxBytes ? tr("The disk of \"%1\" has %2 MB free and keeps %3 MB free for the recordings: "
                                        "too little room for the installer.")
                                         .arg(folder)
                                         .arg(disk.bytesAvailable() / (1024 * 1024))
                                         .arg(kFreeSpaceReserve / (1024 * 1024))
                                   : tr("The installer is larger than %1 MB, more than any installer of this product.")
                                         .arg(t.maxBytes / (1024 * 1024));
}

void CDownloadThread::checkHeadersOnce(Transfer& t, QNetworkReply& reply)
{
    if (t.headersChecked)
        return;
    t.headersChecked = true;
    t.announced = CDownloadHeaders::check(&reply);
    if (t.announced.problem.isEmpty() && t.announced.length > t.limit)
        t.announced.problem = t.tooLarge;
    if (!t.announced.problem.isEmpty())
        reply.abort();
}

void CDownloadThread::follow(Transfer& t, QNetworkReply& reply, QFile& part, QEventLoop& loop, QTimer& stallTimer,
                             QTimer& deadlineTimer)
{
    connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        stallTimer.start();
        checkHeadersOnce(t, reply);
    });
    connect(&reply, &QNetworkReply::readyRead, &loop, [&] {
        stallTimer.start();
        checkHeadersOnce(t, reply);
        if (!t.announced.problem.isEmpty() || !t.writeProblem.isEmpty())
            return;
        if (!keep(t, part, reply.readAll()))
            reply.abort();
    });
    connect(&reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && t.certificateProblem.isEmpty())
            t.certificateProblem = errors.front().errorString();
    });
    connect(&stallTimer, &QTimer::timeout, &loop, [&] {
        t.stalled = true;
        reply.abort();
    });
    connect(&deadlineTimer, &QTimer::timeout, &loop, [&] {
        t.overdue = true;
        reply.abort();
    });
}

void CDownloadThread::receive(Transfer& t, QNetworkReply& reply, QFile& part)
{
    QEventLoop loop;
    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(t.stallTimeoutMs);
    // A peer that sends a byte now and then never stalls; this bounds the whole transfer.
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setInterval(t.deadlineMs);
    follow(t, reply, part, loop, stallTimer, deadlineTimer);

    {
        QMutexLocker locker(&m_mutex);
        t.stopped = m_stopRequested;
        if (!t.stopped)
            m_loop = &loop;
    }
    if (!t.stopped) {
        stallTimer.start();
        deadlineTimer.start();
        if (!reply.isFinished())
            loop.exec();
        QMutexLocker locker(&m_mutex);
        m_loop = nullptr;
        t.stopped = m_stopRequested;
    }
    if (!reply.isFinished())
        reply.abort();
    stallTimer.stop();
    deadlineTimer.stop();

    if (!t.headersChecked && reply.error() == QNetworkReply::NoError)
        checkHeadersOnce(t, reply);
    if (t.announced.problem.isEmpty() && t.writeProblem.isEmpty() && !t.stopped && !t.stalled && !t.overdue
        && reply.error() == QNetworkReply::NoError) {
        // Whatever is still buffered belongs to the body as well.
        keep(t, part, reply.readAll());
    }
}

bool CDownloadThread::keep(Transfer& t, QFile& part, const QByteArray& chunk)
{
    if (part.size() + chunk.size() > t.limit) {
        t.announced.problem = t.tooLarge;
        return false;
    }
    if (part.write(chunk) != chunk.size()) {
        t.writeProblem = part.errorString();
        return false;
    }
    // Told from what is written, not from Qt's progress signal: that one is held back to a few
    // a second, and the last of a burst waits for the next data, so a transfer that stalled
    // after a burst showed less than it had. Only a change of the percent is told.
    const qint64 total = t.announced.length;
    const int percent = total > 0 ? static_cast<int>(part.size() * 100 / total) : -1;
    if (percent != t.shownPercent) {
        t.shownPercent = percent;
        emit updateDownloadProgress(part.size(), total);
    }
    return true;
}

void CDownloadThread::judge(const Transfer& t, const QNetworkReply& reply, QFile& part)
{
    const QString partPath = part.fileName();
    if (t.stopped)
        fail(tr("The download was cancelled."));
    else if (t.overdue)
        fail(tr("The download did not end within %1 seconds and was given up.").arg(t.deadlineMs / 1000.0));
    else if (t.stalled)
        fail(tr("The download stalled: no data arrived for %1 seconds.").arg(t.stallTimeoutMs / 1000.0));
    else if (!t.announced.problem.isEmpty())
        fail(t.announced.problem);
    else if (!t.writeProblem.isEmpty())
        fail(tr("The file \"%1\" cannot be written: %2").arg(partPath, t.writeProblem));
    else if (!t.certificateProblem.isEmpty())
        fail(tr("The server's certificate is not trusted: %1").arg(t.certificateProblem));
    else if (reply.error() != QNetworkReply::NoError)
        fail(tr("The download failed: %1").arg(reply.errorString()));
    else if (!part.flush() || ::fsync(part.handle()) != 0)
        // On disk before the rename, so a power cut never leaves a cut installer
        // under the complete name.
        fail(tr("The file \"%1\" cannot be written: %2").arg(partPath, part.errorString()));
    else if (t.announced.length >= 0 && part.size() != t.announced.length)
        fail(tr("The download is incomplete: %1 of %2 bytes arrived.").arg(part.size()).arg(t.announced.length));
    else if (part.size() == 0)
        fail(tr("The server sent an empty file."));
}

bool CDownloadThread::keepInstaller(QFile& part, const QString& target)
{
    const QString partPath = part.fileName();
    QFile::remove(target);
    if (!part.rename(target)) {
        fail(tr("The file \"%1\" cannot be written: %2").arg(target, part.errorString()));
        QFile::remove(partPath);
        return false;
    }
    // Only a verified installer becomes something that can be run; a package is read by the
    // package installer and never run.
    QFile installer(target);
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (target.endsWith(QLatin1String(".deb")))
        installer.setPermissions(readable);
    else
        installer.setPermissions(readable | QFileDevice::ExeOwner | QFileDevice::ExeUser);

    QMutexLocker locker(&m_mutex);
    m_filePath = target;
    return true;
}
