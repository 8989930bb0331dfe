// Kestrup downloads only over verified TLS: the tests serve HTTPS from the loopback
// server with certificates of a throw-away authority whose PEM file they trust.
#pragma once

#include "CLoopbackHttpServer.h"
#include "CTestCertificates.h"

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
