// A network reply that carries only a status, its reason and header lines, read from bytes:
// the first byte picks the status, the first line is the reason, each further line one
// "Name: value" header.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstddef>
#include <cstdint>

class CHeaderReply : public QNetworkReply
{
public:
    CHeaderReply(const uint8_t* data, size_t size)
    {
        if (size < 2)
            return;
        static const int kStatuses[] = {200, 206, 200, 206, 404, 301, 0, -1};
        const int status = kStatuses[data[0] % 8];
        if (status > 0)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        else if (status < 0)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, QByteArray("x"));
        const QList<QByteArray> lines =
            QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)).split('\n');
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, lines.front());
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                setRawHeader(lines[i].left(colon), lines[i].mid(colon + 1));
        }
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};
