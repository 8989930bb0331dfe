// A throw-away certificate authority for tests of TLS peers: a P-256 key and a
// self-signed CA certificate written as PEM into a folder the test owns, and server
// certificates issued by it for the names a test wants (valid from an hour ago for a day).
//
//   CTestCertificates ca(dir.path().toStdString(), "trusted");
//   ASSERT_TRUE(ca.IsValid());
//   CTestCertificates::Issued server;
//   ASSERT_TRUE(ca.Issue("server", "IP:127.0.0.1,DNS:localhost", server));
//   ... ca.CaFile(), server.certFile, server.keyFile ...
#pragma once

#include <string>

class CTestCertificates
{
public:
    struct Issued {
        std::string certFile;
        std::string keyFile;
    };

    // Makes the authority's key and certificate as <folder>/<name>-ca.{key,crt}.
    CTestCertificates(std::string folder, std::string name);

    bool IsValid() const { return m_valid; }
    std::string CaFile() const { return m_folder + "/" + m_name + "-ca.crt"; }

    // Issues a server certificate whose subject alternative names are `altNames` in
    // OpenSSL's form ("IP:127.0.0.1,DNS:example.test"), as <folder>/<name>.{crt,key}.
    bool Issue(const std::string& name, const std::string& altNames, Issued& out) const;

private:
    std::string m_folder;
    std::string m_name;
    bool m_valid = false;
};
