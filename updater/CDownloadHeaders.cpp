#include "CDownloadHeaders.h"

#include "CDownloadThread.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

// A 206 answer must carry exactly the range we asked for: from byte 0 to the end.
CDownloadHeaders::Announcement checkContentRange(const QByteArray& header)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(header));
    CDownloadHeaders::Announcement result;
    if (!match.hasMatch()) {
        result.problem = CDownloadThread::tr("The server sent a partial answer without a usable range.");
        return result;
    }
    bool okFirst = false, okLast = false, okTotal = false;
    const qint64 first = match.captured(1).toLongLong(&okFirst);
    const qint64 last = match.captured(2).toLongLong(&okLast);
    const qint64 total = match.captured(3).toLongLong(&okTotal);
    if (!okFirst || !okLast || !okTotal || first != 0 || total < 1 || last != total - 1) {
        result.problem =
            CDownloadThread::tr("The server sent only a part of the installer (%1).").arg(QString::fromLatin1(header));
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
CDownloadHeaders::Announcement contentLength(const QNetworkReply* reply)
{
    const QList<QByteArray> values = headerValues(reply, "Content-Length");
    CDownloadHeaders::Announcement result;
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

} // namespace

CDownloadHeaders::Announcement CDownloadHeaders::check(const QNetworkReply* reply)
{
    CDownloadHeaders::Announcement result;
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
    const CDownloadHeaders::Announcement length = contentLength(reply);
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
