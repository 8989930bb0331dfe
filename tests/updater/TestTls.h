// Kestrup downloads only over verified TLS: the tests serve HTTPS from the loopback
// server with certificates of a throw-away authority whose PEM file they trust.
#pragma once

#include "CLoopbackHttpServer.h"
#include "CTestCertificates.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// Has `authority` issue a certificate `name` for `altNames` and `server` serve TLS
// with it; call before the server starts.
inline bool serveTls(CLoopbackHttpServer& server, const CTestCertificates& authority, const std::string& name,
                     const std::string& altNames = "IP:127.0.0.1,DNS:localhost")
{
    CTestCertificates::Issued issued;
    return authority.IsValid() && authority.Issue(name, altNames, issued)
        && server.UseTls(issued.certFile, issued.keyFile);
}

// Makes `home` the base folder (ORVANE_HOME) and names `caFile` in its config.ini as
// the authority the library trusts (Cloud/CaFile), as a path relative to it.
inline bool trustFromBaseFolder(const QString& home, const QByteArray& caFile)
{
    QFile config(home + QStringLiteral("/config.ini"));
    if (!config.open(QIODevice::WriteOnly) || config.write("[Cloud]\nCaFile=" + caFile + "\n") < 0)
        return false;
    config.close();
    return qputenv("ORVANE_HOME", QFile::encodeName(home));
}
