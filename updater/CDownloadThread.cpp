#include "CDownloadThread.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

const char kPartSuffix[] = ".part";

// What the server announced as the size of the whole file, or an error text.
struct Announcement
{
    qint64 length = -1;
    QString problem;
};

// A 206 answer must carry exactly the range we asked for: from byte 0 to the end.
Announcement checkContentRange(const QByteArray& header)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(header));
    Announcement result;
    if (!match.hasMatch()) {
        result.problem = CDownloadThread::tr("The server sent a partial answer without a usable range.");
        return result;
    }
    bool okFirst = false, okLast = false, okTotal = false;
    const qint64 first = match.captured(1).toLongLong(&okFirst);
    const qint64 last = match.captured(2).toLongLong(&okLast);
    const qint64 total = match.captured(3).toLongLong(&okTotal);
    if (!okFirst || !okLast || !okTotal || first != 0 || last + 1 != total) {
        result.problem = CDownloadThread::tr("The server sent only a part of the installer (%1).")
                             .arg(QString::fromLatin1(header));
        return result;
    }
    result.length = total;
    return result;
}

// Every value a header carries, over all its lines and comma-separated lists.
QList<QByteArray> headerValues(const QNetworkReply* reply, const QByteArray& name)
{
    QList<QByteArray> values;
    for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs()) {
        if (pair.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& value : pair.second.split(','))
            values << value.trimmed().toLower();
    }
    return values;
}

// What stands between the bytes that arrive and the installer's own bytes, or why
// the body cannot be taken as an installer at all. Only a plain body of one
// announced size is comparable with what is written to disk.
QString refusedBody(const QNetworkReply* reply)
{
    for (const QByteArray& encoding : headerValues(reply, "Content-Encoding")) {
        if (!encoding.isEmpty() && encoding != "identity")
            return CDownloadThread::tr("The server sent the installer encoded (%1); only the plain file is accepted.")
                .arg(QString::fromLatin1(encoding));
    }
    for (const QByteArray& coding : headerValues(reply, "Transfer-Encoding")) {
        if (coding != "chunked")
            return CDownloadThread::tr("The server sent the installer encoded (%1); only the plain file is accepted.")
                .arg(QString::fromLatin1(coding));
    }
    const QByteArray type = reply->rawHeader("Content-Type").trimmed().toLower();
    if (type.startsWith("text/"))
        // An error or login page served with a success status.
        return CDownloadThread::tr("The server sent a text (%1), not an installer.").arg(QString::fromLatin1(type));
    return QString();
}

// The one Content-Length of the answer, -1 when there is none. Two of them, even
// equal ones, mean that something between us and the server framed the answer
// differently from the server.
Announcement contentLength(const QNetworkReply* reply)
{
    const QList<QByteArray> values = headerValues(reply, "Content-Length");
    Announcement result;
    if (values.size() > 1) {
        result.problem = CDownloadThread::tr("The server announced the size of the installer more than once.");
        return result;
    }
    if (values.isEmpty())
        return result;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(QString::fromLatin1(values.front())).hasMatch()) {
        result.problem = CDownloadThread::tr("The server announced an unreadable size (%1).")
                             .arg(QString::fromLatin1(values.front()));
        return result;
    }
    result.length = values.front().toLongLong();
    return result;
}

// Checks status and size headers as soon as they arrive, so an error page is not
// even downloaded. Returns the announced size of the whole file.
Announcement checkHeaders(QNetworkReply* reply)
{
    Announcement result;
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid()) {
        result.problem = CDownloadThread::tr("The answer is not an HTTP answer.");
        return result;
    }
    const int status = statusValue.toInt();
    if (status != 200 && status != 206) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.problem = CDownloadThread::tr("The server answered %1 %2.").arg(status).arg(reason).trimmed();
        return result;
    }
    result.problem = refusedBody(reply);
    if (!result.problem.isEmpty())
        return result;
    const Announcement length = contentLength(reply);
    if (!length.problem.isEmpty())
        return length;

    if (status == 206) {
        result = checkContentRange(reply->rawHeader("Content-Range"));
        if (result.problem.isEmpty() && length.length >= 0 && length.length != result.length) {
            result.problem = CDownloadThread::tr("The server announced two different sizes.");
            result.length = -1;
        }
        return result;
    }
    if (length.length < 0 && headerValues(reply, "Transfer-Encoding").isEmpty()) {
        // Without a length or chunked framing a cut connection looks like the end.
        result.problem = CDownloadThread::tr("The server did not announce the size of the installer.");
        return result;
    }
    result.length = length.length;
    return result;
}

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
    const QString name = url.fileName(QUrl::FullyDecoded);
    bool safe = !name.isEmpty() && name.size() <= 200 && !name.contains(QLatin1String(".."));
    for (const QChar c : name) {
        if (!safe)
            break;
        safe = c != QLatin1Char('/') && c != QLatin1Char('\\') && c.unicode() >= 0x20 && c.unicode() != 0x7f;
    }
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
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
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

bool CDownloadThread::download(const QUrl& url, const QString& folder, int offset)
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
    QSslConfiguration tls;
    if (!secureConfiguration(tls))
        return false;
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkdir(folder)) {
        fail(tr("The download folder \"%1\" cannot be created.").arg(folder));
        return false;
    }
    const QString name = safeFileName(url);
    const QString target = QDir(dir.absolutePath()).filePath(name);
    const QString partPath = target + QLatin1String(kPartSuffix);
    if (QFileInfo(target).absolutePath() != dir.absolutePath()) {
        fail(tr("The installer's file name is not usable."));
        return false;
    }

    // A fresh file, created by us: an old partial file or a link lying in the way is
    // removed rather than written through.
    QFile::remove(partPath);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(tr("The file \"%1\" cannot be written: %2").arg(partPath, part.errorString()));
        return false;
    }

    QNetworkRequest request(url);
    request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    // Qt would otherwise unpack a compressed body behind our back and the size check
    // would compare the wrong numbers.
    request.setRawHeader("Accept-Encoding", "identity");
    // A redirection's own body is never the installer; it is refused below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(tls);

    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer stallTimer;
    int stallTimeoutMs = kDefaultStallTimeoutMs;
    int deadlineMs = kDefaultDeadlineMs;
    {
        QMutexLocker locker(&m_mutex);
        stallTimeoutMs = m_stallTimeoutMs;
        deadlineMs = m_deadlineMs;
    }
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(stallTimeoutMs);
    // A peer that sends a byte now and then never stalls; this bounds the whole transfer.
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setInterval(deadlineMs);

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    Announcement announced;
    bool headersChecked = false;
    QString certificateProblem;
    bool stalled = false;
    bool overdue = false;
    QString writeProblem;

    auto checkOnce = [&] {
        if (headersChecked)
            return;
        headersChecked = true;
        announced = checkHeaders(reply.get());
        if (!announced.problem.isEmpty())
            reply->abort();
    };
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        stallTimer.start();
        checkOnce();
    });
    connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        stallTimer.start();
        checkOnce();
        if (!announced.problem.isEmpty() || !writeProblem.isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        if (part.write(chunk) != chunk.size()) {
            writeProblem = part.errorString();
            reply->abort();
        }
    });
    connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        stallTimer.start();
        emit updateDownloadProgress(received, total);
    });
    connect(reply.get(), &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && certificateProblem.isEmpty())
            certificateProblem = errors.front().errorString();
    });
    connect(&stallTimer, &QTimer::timeout, &loop, [&] {
        stalled = true;
        reply->abort();
    });
    connect(&deadlineTimer, &QTimer::timeout, &loop, [&] {
        overdue = true;
        reply->abort();
    });

    bool stopped = false;
    {
        QMutexLocker locker(&m_mutex);
        stopped = m_stopRequested;
        if (!stopped)
            m_loop = &loop;
    }
    if (!stopped) {
        stallTimer.start();
        deadlineTimer.start();
        if (!reply->isFinished())
            loop.exec();
        QMutexLocker locker(&m_mutex);
        m_loop = nullptr;
        stopped = m_stopRequested;
    }
    if (!reply->isFinished())
        reply->abort();
    stallTimer.stop();
    deadlineTimer.stop();

    if (!headersChecked && reply->error() == QNetworkReply::NoError)
        checkOnce();
    if (announced.problem.isEmpty() && writeProblem.isEmpty() && !stopped && !stalled && !overdue
        && reply->error() == QNetworkReply::NoError) {
        // Whatever is still buffered belongs to the body as well.
        const QByteArray rest = reply->readAll();
        if (part.write(rest) != rest.size())
            writeProblem = part.errorString();
    }

    if (stopped)
        fail(tr("The download was cancelled."));
    else if (overdue)
        fail(tr("The download did not end within %1 seconds and was given up.").arg(deadlineMs / 1000.0));
    else if (stalled)
        fail(tr("The download stalled: no data arrived for %1 seconds.").arg(stallTimeoutMs / 1000.0));
    else if (!announced.problem.isEmpty())
        fail(announced.problem);
    else if (!writeProblem.isEmpty())
        fail(tr("The file \"%1\" cannot be written: %2").arg(partPath, writeProblem));
    else if (!certificateProblem.isEmpty())
        fail(tr("The server's certificate is not trusted: %1").arg(certificateProblem));
    else if (reply->error() != QNetworkReply::NoError)
        fail(tr("The download failed: %1").arg(reply->errorString()));
    else if (!part.flush() || ::fsync(part.handle()) != 0)
        // On disk before the rename, so a power cut never leaves a cut installer
        // under the complete name.
        fail(tr("The file \"%1\" cannot be written: %2").arg(partPath, part.errorString()));
    else if (announced.length >= 0 && part.size() != announced.length)
        fail(tr("The download is incomplete: %1 of %2 bytes arrived.").arg(part.size()).arg(announced.length));
    else if (part.size() == 0)
        fail(tr("The server sent an empty file."));
    reply.reset();

    if (!errorText().isEmpty()) {
        part.remove();
        return false;
    }
    part.close();

    QFile::remove(target);
    if (!part.rename(target)) {
        fail(tr("The file \"%1\" cannot be written: %2").arg(target, part.errorString()));
        QFile::remove(partPath);
        return false;
    }
    // Only a verified installer becomes something that can be run.
    QFile installer(target);
    installer.setPermissions(installer.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);

    QMutexLocker locker(&m_mutex);
    m_filePath = target;
    return true;
}
