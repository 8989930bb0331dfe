// Cloud login and update check against a service with an https:// address whose certificate
// comes from a private CA named in the configuration.
#include "ContextTestSupport.h"

#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include "BoundedCall.h"
#include "CLoopbackHttpServer.h"
#include "CTestCertificates.h"
#include "HostileFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSettings>

#include <memory>
#include <optional>
#include <string>

namespace {

using Reply = CLoopbackHttpServer::Reply;
using Request = CLoopbackHttpServer::Request;

// Picks the answer by path alone: paths under /update/ get the version answer, all others the
// login answer with one device. Names and passwords go unchecked, so a login that fails in these
// tests failed before this handler could judge it.
Reply PrivateCloud(const Request& request)
{
    QJsonObject answer;
    if (request.path.rfind("/update/", 0) == 0) {
        answer = {{"status", 1}, {"version", "2.0.0"}, {"url", "https://127.0.0.1/o.bin"}, {"notes", "new"}};
    } else {
        QJsonArray list;
        list.append(
            QJsonObject{{"serial", "SN1"}, {"name", "cam-SN1"}, {"deviceUser", "admin"}, {"devicePassword", "x"}});
        answer = {{"result", 1}, {"devices", list}};
    }
    Reply reply;
    reply.body = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
    return reply;
}

// Runs PrivateCloud behind TLS with a certificate from a CA made afresh for each test. SetUp
// leaves that CA unconfigured, so a test begins with a service the client has no reason to accept
// and names the CA through SetConfig when it wants the connection to work.
class CloudLoginTls : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        CTestCertificates authority(m_base.Path().toStdString(), "private");
        ASSERT_TRUE(authority.IsValid());
        CTestCertificates::Issued certificate;
        // Issued for the IP address because the tests connect by address, and a host name check
        // matches an address against IP entries, not DNS names.
        ASSERT_TRUE(authority.Issue("cloud", "IP:127.0.0.1", certificate));
        m_server = std::make_unique<CLoopbackHttpServer>(PrivateCloud);
        ASSERT_TRUE(m_server->UseTls(certificate.certFile, certificate.keyFile));
        ASSERT_TRUE(m_server->Start());
        m_address = "https://" + m_server->Address();
    }
    void TearDown() override
    {
        ContextFixture::TearDown();
        // The CA file setting outlives the fixture; left in place, it would carry a path in this
        // test's folder into the next test.
        ZeltCloudClient_SetCaFile(nullptr);
        // A failed assertion in SetUp can end it before the server exists, and TearDown still runs
        // then.
        if (m_server)
            m_server->Stop();
    }
    void SetConfig(const char* key, const std::string& value)
    {
        // The local QSettings writes its changes to config.ini when it is destroyed, so the new
        // value is on disk once this returns.
        QSettings settings(m_base.Path() + "/config.ini", QSettings::IniFormat);
        settings.setValue(key, QString::fromStdString(value));
    }

    std::unique_ptr<CLoopbackHttpServer> m_server;
    std::string m_address;
};

} // namespace

TEST_F(CloudLoginTls, PrivateServiceIsRefusedUntilItsCaIsConfigured)
{
    // A local login first, so that the failed cloud login has a current user it must leave in
    // place.
    ASSERT_EQ(Login("admin", "tovek"), 1);
    EXPECT_EQ(Login("carol", "pw", 1, m_address.c_str()), PELK_ERR_SERVER_CONNECT);
    Pelk_UserInfo user;
    Pelk_Client_GetLoginedUser(&user);
    EXPECT_EQ(FieldString(user.Name), "admin");
    EXPECT_EQ(m_server->RequestCount(), 0); // the password never left

    SetConfig("Cloud/CaFile", "private-ca.crt"); // relative to the base folder
    // Same address, name and password as the refused attempt: only the configuration changed, and
    // it takes effect without a restart.
    ASSERT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);
    Pelk_Client_GetLoginedUser(&user);
    EXPECT_EQ(FieldString(user.Name), "carol");
    EXPECT_EQ(user.accountKind, 1);
    ASSERT_TRUE(WaitForEvents(3, 21, 2));
}

TEST_F(CloudLoginTls, UpdateCheckUsesTheConfiguredCa)
{
    Pelk_UpdateCheckInfo info;
    // The version field goes both ways: 1.0.0 goes in, a failed check leaves it alone, and a
    // successful one overwrites it with the service's 2.0.0.
    CopyTextBounded("1.0.0", info.version);
    SetConfig("Cloud/UpdateServer", m_address);
    EXPECT_LT(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), 0);
    EXPECT_STREQ(info.version, "1.0.0");

    // An absolute path this time; the login test covers the relative form.
    SetConfig("Cloud/CaFile", m_base.Path().toStdString() + "/private-ca.crt");
    EXPECT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), 1);
    EXPECT_STREQ(info.version, "2.0.0");
    EXPECT_STREQ(info.downloadUrl, "https://127.0.0.1/o.bin");
}

TEST_F(CloudLoginTls, ACaFileThatIsNoRegularFileEndsTheCheckAndTheLoginWithAnError)
{
    // What an administrator's configuration may name, or what another user may put where it
    // points: a pipe nobody writes, a device that reads without end, a file far too large to be
    // a certificate file (sparse: no disk used). The update check and a cloud login each end
    // with an error at once, and nothing reaches the service.
    const QString pipe = m_base.Path() + "/pipe.crt";
    // Opening a FIFO for reading blocks until a writer appears, so a plain open would already hang
    // here.
    ASSERT_TRUE(MakeFifo(pipe));
    const QString zero = m_base.Path() + "/zero.crt";
    ASSERT_TRUE(LinkTo(zero, QStringLiteral("/dev/zero")));
    const QString huge = m_base.Path() + "/huge.crt";
    {
        QFile file(huge);
        // The LL suffix makes the product 64-bit: 21474836480 bytes would overflow an int.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20LL * 1024 * 1024 * 1024));
    }
    ASSERT_EQ(Login("admin", "tovek"), 1);
    SetConfig("Cloud/UpdateServer", m_address);
    const std::string address = m_address;
    for (const QString& caFile : {pipe, zero, huge}) {
        SCOPED_TRACE(caFile.toStdString());
        SetConfig("Cloud/CaFile", caFile.toStdString());
        // Both calls capture nothing by reference, so one still stuck after the time limit cannot
        // touch locals of a test that has ended.
        const std::optional<int> checked = BoundedCall<int>([] {
            Pelk_UpdateCheckInfo info;
            CopyTextBounded("1.0.0", info.version);
            return Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0);
        });
        ASSERT_TRUE(checked.has_value()) << "the update check waited on the CA file";
        EXPECT_LT(*checked, 0);
        const std::optional<int> login =
            BoundedCall<int>([address] { return Pelk_Client_UserLogin("carol", "pw", 1, address.c_str()); });
        ASSERT_TRUE(login.has_value()) << "the cloud login waited on the CA file";
        EXPECT_EQ(*login, PELK_ERR_SERVER_CONNECT);
        Pelk_UserInfo user;
        Pelk_Client_GetLoginedUser(&user);
        EXPECT_EQ(FieldString(user.Name), "admin");
    }
    // Counted over all three files, two calls each: none of the six got as far as an HTTP request.
    EXPECT_EQ(m_server->RequestCount(), 0);

    // A certificate file named again serves both.
    SetConfig("Cloud/CaFile", "private-ca.crt");
    Pelk_UpdateCheckInfo info;
    CopyTextBounded("1.0.0", info.version);
    EXPECT_EQ(Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Login("carol", "pw", 1, m_address.c_str()), 1);
}
