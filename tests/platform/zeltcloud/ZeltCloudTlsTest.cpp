// The cloud client over TLS: a verified service answers, every verification failure is a
// connection error with nothing sent, a stalled handshake is a time-out, and plain HTTP
// carries on as before.
#include "ZeltCloudClientAPI.h"

#include "BoundedCall.h"
#include "CCloudConnection.h"
#include "CLoopbackHttpServer.h"
#include "CTestCertificates.h"
#include "HostileFiles.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Reply = CLoopbackHttpServer::Reply;
using Request = CLoopbackHttpServer::Request;

// The request is ignored, so every path gets this one-device list. A test that needs another
// answer for some path passes a handler of its own and falls back to this one.
Reply DeviceList(const Request&)
{
    QJsonArray devices;
    devices.append(
        QJsonObject{{"serial", "SN0001"}, {"name", "Hall"}, {"deviceUser", "admin"}, {"devicePassword", "p1"}});
    Reply reply;
    reply.body =
        QJsonDocument(QJsonObject{{"result", 1}, {"devices", devices}}).toJson(QJsonDocument::Compact).toStdString();
    return reply;
}

// Collects warnings while alive, so a test can see what the library told the log.
class CWarningCapture
{
public:
    // Lines of an earlier capture are still in the shared list, so it is emptied before the
    // handler goes in. Since the list is shared, one capture at a time: a second would wipe the
    // first one's lines.
    CWarningCapture()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        m_previous = qInstallMessageHandler(&CWarningCapture::Handle);
    }
    ~CWarningCapture() { qInstallMessageHandler(m_previous); }
    CWarningCapture(const CWarningCapture&) = delete;
    CWarningCapture& operator=(const CWarningCapture&) = delete;

    // The list is copied under the lock, so the caller can read it while other threads go on
    // logging.
    QStringList Warnings() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }

private:
    // Qt takes a plain function pointer, which is why this is static and its state is too.
    // Messages of other types are dropped, and nothing is passed on to the previous handler while
    // the capture lives.
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().append(text);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    // Hold Mutex() for any use of the list: messages can come from any thread.
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler m_previous = nullptr;
};

// Certificates are made once and shared by the suite, while the server and the client's settings
// start afresh in each test.
class CloudTls : public ::testing::Test
{
protected:
    // Two authorities are made, but only the CA file of "trusted" is kept for the client. "good"
    // and "untrusted" carry the same names and differ in their issuer; "other-name" has the right
    // issuer but does not name 127.0.0.1. Each bad certificate therefore has a single reason to be
    // refused.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const std::string folder = s_dir->path().toStdString();
        CTestCertificates trusted(folder, "trusted");
        CTestCertificates rogue(folder, "rogue");
        ASSERT_TRUE(trusted.IsValid());
        ASSERT_TRUE(rogue.IsValid());
        s_caFile = trusted.CaFile();
        ASSERT_TRUE(trusted.Issue("good", "IP:127.0.0.1,DNS:localhost", s_good));
        ASSERT_TRUE(trusted.Issue("other-name", "DNS:cloud.example.test,IP:10.0.0.1", s_otherName));
        ASSERT_TRUE(rogue.Issue("untrusted", "IP:127.0.0.1,DNS:localhost", s_untrusted));
    }
    // Resetting the pointer deletes the folder with its keys and certificates now, not at program
    // exit.
    static void TearDownTestSuite() { s_dir.reset(); }

    // The client's state is global to the process. Cleanup leaves the CA file set, so it is
    // cleared separately; otherwise a test could pass on the CA file of the one before.
    void SetUp() override
    {
        ZeltCloudClient_Cleanup();
        ZeltCloudClient_SetCaFile(nullptr);
    }
    // The client lets go before its server stops. The pointer is null in tests that run a server
    // of their own.
    void TearDown() override
    {
        ZeltCloudClient_Cleanup();
        ZeltCloudClient_SetCaFile(nullptr);
        if (m_server)
            m_server->Stop();
    }

    // TLS is set up before Start. A further call replaces the server, so the looping tests stop
    // the old one first.
    void StartTlsServer(const CTestCertificates::Issued& certificate, CLoopbackHttpServer::Handler handler = DeviceList)
    {
        m_server = std::make_unique<CLoopbackHttpServer>(std::move(handler));
        ASSERT_TRUE(m_server->UseTls(certificate.certFile, certificate.keyFile));
        ASSERT_TRUE(m_server->Start());
    }

    std::string HttpsAddress() const { return "https://" + m_server->Address(); }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::string s_caFile;
    static CTestCertificates::Issued s_good;
    static CTestCertificates::Issued s_otherName;
    static CTestCertificates::Issued s_untrusted;
    std::unique_ptr<CLoopbackHttpServer> m_server;
};

std::unique_ptr<QTemporaryDir> CloudTls::s_dir;
std::string CloudTls::s_caFile;
CTestCertificates::Issued CloudTls::s_good;
CTestCertificates::Issued CloudTls::s_otherName;
CTestCertificates::Issued CloudTls::s_untrusted;

} // namespace

TEST_F(CloudTls, VerifiedServiceAnswersEveryOperation)
{
    StartTlsServer(s_good, [](const Request& request) {
        // rfind with position 0 matches only at the start of the path, so this is a prefix test.
        // The update check needs its own fields; its status 0 is the result expected from
        // TestUpdate below.
        if (request.path.rfind("/update/", 0) == 0) {
            Reply reply;
            reply.body = R"({"status":0,"version":"1.0.0","url":"","notes":""})";
            return reply;
        }
        return DeviceList(request);
    });
    ZeltCloudClient_SetCaFile(s_caFile.c_str());
    CWarningCapture warnings;
    ASSERT_EQ(ZeltCloudClient_Init(HttpsAddress().c_str(), 15010, 10000), 1);

    ZeltCloud_DeviceRecord records[4]{};
    ASSERT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), 1);
    EXPECT_STREQ(records[0].serial, "SN0001");
    EXPECT_EQ(ZeltCloudClient_DeleteDevice("SN0001", "alice", "secret"), 1);
    ZeltCloud_UpdateRecord update{};
    std::vector<char> params(ZELTCLOUD_UPDATE_PARAM_SIZE, 0);
    EXPECT_EQ(ZeltCloudClient_TestUpdate(&update, params.data(), 1), 0);

    // The server only speaks TLS, so what it read went through the verified session.
    std::vector<Request> seen = m_server->Requests();
    // List, delete and update make three: Init adds no request of its own. This is an ASSERT
    // because seen[0] is read next.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/cloud/v1/devices/list");
    EXPECT_NE(seen[0].body.find("\"secret\""), std::string::npos);
    EXPECT_TRUE(warnings.Warnings().isEmpty());

    // The CA file is a deployment setting: it outlives a Cleanup, and the scheme may be upper case.
    ZeltCloudClient_Cleanup();
    // The trailing slash is tried along with the upper-case scheme. The CA file is not set again
    // before this Init.
    std::string upper = "HTTPS://" + m_server->Address() + "/";
    ASSERT_EQ(ZeltCloudClient_Init(upper.c_str(), 15010, 10000), 1);
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), 1);
}

TEST_F(CloudTls, FailedVerificationIsAConnectionErrorAndSendsNothing)
{
    struct Case {
        const char* name;
        const CTestCertificates::Issued* certificate;
        // Owned text, since one row is built from a temporary string that a bare pointer would
        // outlive.
        std::string caFile;
    };
    // The last three rows use the good certificate, so only the CA setting can be at fault. The
    // final one names a file that does exist, but it is the server's key.
    const Case cases[] = {
        {"signed by an authority nobody trusts", &s_untrusted, s_caFile},
        {"names another host", &s_otherName, s_caFile},
        {"private authority without the CA file", &s_good, ""},
        {"CA file that does not exist", &s_good, s_dir->filePath("missing.crt").toStdString()},
        {"CA file that holds no certificate", &s_good, s_good.keyFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTlsServer(*c.certificate);
        ZeltCloudClient_SetCaFile(c.caFile.c_str());
        EXPECT_EQ(ZeltCloudClient_Init(HttpsAddress().c_str(), 15010, 10000), ZELTCLOUD_ERR_CONNECT);
        ZeltCloud_DeviceRecord records[4]{};
        // The calls go on after the failed Init on purpose: each must report the connection error
        // itself. Both carry the password, so a request count of 0 shows that it never reached the
        // server as a request.
        EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), ZELTCLOUD_ERR_CONNECT);
        ZeltCloud_DeviceRecord change{};
        std::strcpy(change.serial, "SN0001");
        EXPECT_EQ(ZeltCloudClient_ChangeDevInfo(&change, "alice", "secret"), ZELTCLOUD_ERR_CONNECT);
        EXPECT_EQ(m_server->RequestCount(), 0);
        m_server->Stop();
    }
}

TEST_F(CloudTls, ACaFileThatIsNoRegularFileOrTooLargeIsRefusedWithoutWaiting)
{
    // What the settings file may name instead of a certificate file: a pipe nobody writes (its
    // open waits for a writer), a device that reads without end, a file far too large to be
    // one (sparse: no disk used). Each ends the connection at once, named in a warning.
    const QString pipe = s_dir->filePath(QStringLiteral("pipe.crt"));
    ASSERT_TRUE(MakeFifo(pipe));
    const QString zero = s_dir->filePath(QStringLiteral("zero.crt"));
    ASSERT_TRUE(LinkTo(zero, QStringLiteral("/dev/zero")));
    const QString huge = s_dir->filePath(QStringLiteral("huge.crt"));
    {
        QFile file(huge);
        // The LL suffix keeps the product in 64 bits: 20 GB is 21,474,836,480 bytes, beyond a
        // 32-bit int.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20LL * 1024 * 1024 * 1024));
    }
    struct Case {
        const char* name;
        QString caFile;
        const char* reason;
    };
    const Case cases[] = {
        {"a named pipe", pipe, "not a regular file"},
        {"a link to a device", zero, "not a regular file"},
        {"a 20 GB file", huge, "larger than 8 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTlsServer(s_good);
        ZeltCloudClient_SetCaFile(QFile::encodeName(c.caFile).constData());
        // A new capture for each case empties the list, so a warning from the case before cannot
        // satisfy this one.
        CWarningCapture warnings;
        const std::string address = HttpsAddress();
        // The budget defaults to 60 s, well above the client's 10 s time-out. An ordinary time-out
        // thus returns a value and fails on the code below; an empty result means the call was
        // truly stuck.
        const std::optional<int> init =
            BoundedCall<int>([address] { return ZeltCloudClient_Init(address.c_str(), 15010, 10000); });
        ASSERT_TRUE(init.has_value()) << "the connection waited on the CA file";
        EXPECT_EQ(*init, ZELTCLOUD_ERR_CONNECT);
        const std::optional<int> update = BoundedCall<int>([address] {
            // The record and buffer live inside the lambda because a stuck call keeps its thread,
            // and may still write to them after the test has moved on.
            ZeltCloud_UpdateRecord record{};
            std::vector<char> params(ZELTCLOUD_UPDATE_PARAM_SIZE, 0);
            return ZeltCloudClient_TestUpdateAt(address.c_str(), 15010, 10000, &record, params.data(), 1);
        });
        ASSERT_TRUE(update.has_value()) << "the update question waited on the CA file";
        EXPECT_EQ(*update, ZELTCLOUD_ERR_CONNECT);
        EXPECT_EQ(m_server->RequestCount(), 0);
        // The warnings of both calls are joined, so the file name and the reason may stand in any
        // of them.
        const QString told = warnings.Warnings().join('\n');
        EXPECT_TRUE(told.contains(c.caFile) && told.contains(QLatin1String(c.reason))) << told.toStdString();
        m_server->Stop();
    }
}

TEST_F(CloudTls, StalledPeerIsATimeOut)
{
    // A plain HTTP peer reads the TLS greeting as the start of a request and waits for the
    // rest: the handshake never gets an answer.
    {
        // A local server, unknown to TearDown, so it is stopped by hand at the end of the block.
        CLoopbackHttpServer silent(DeviceList);
        ASSERT_TRUE(silent.Start());
        ZeltCloudClient_SetCaFile(s_caFile.c_str());
        std::string address = "https://" + silent.Address();
        EXPECT_EQ(ZeltCloudClient_Init(address.c_str(), 15010, 2000), ZELTCLOUD_ERR_TIMEOUT);
        ZeltCloud_DeviceRecord records[4]{};
        EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), ZELTCLOUD_ERR_TIMEOUT);
        EXPECT_EQ(silent.RequestCount(), 0);
        silent.Stop();
    }
    // A verified service that is slow to answer is bounded by the same time-out. The
    // time-out leaves a slow machine ample room for the handshake; the answer comes far later.
    StartTlsServer(s_good, [](const Request& request) {
        Reply reply = DeviceList(request);
        // The delay is twelve times the 5 s time-out set below. It holds up replies only, so Init,
        // which makes no request, still succeeds and the list call is the one that times out.
        reply.delayMs = 60000;
        return reply;
    });
    ASSERT_EQ(ZeltCloudClient_Init(HttpsAddress().c_str(), 15010, 5000), 1);
    ZeltCloud_DeviceRecord records[4]{};
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), ZELTCLOUD_ERR_TIMEOUT);
}

TEST_F(CloudTls, PlainHttpStillWorksAndLoopbackNeedsNoWarning)
{
    CLoopbackHttpServer plain(DeviceList);
    ASSERT_TRUE(plain.Start());
    CWarningCapture warnings;
    // The second round calls Init again with no Cleanup between, so a live client must accept a
    // new address. One list call per round gives the two requests counted below.
    for (const std::string& address : {plain.Address(), "http://" + plain.Address()}) {
        SCOPED_TRACE(address);
        ASSERT_EQ(ZeltCloudClient_Init(address.c_str(), 15010, 10000), 1);
        ZeltCloud_DeviceRecord records[4]{};
        EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), 1);
    }
    EXPECT_EQ(plain.RequestCount(), 2);
    EXPECT_TRUE(warnings.Warnings().isEmpty()) << warnings.Warnings().join('\n').toStdString();
    plain.Stop();
}

TEST(CloudConnection, OnlyThisMachineCountsAsLoopback)
{
    struct Case {
        const char* address;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.255.0.9", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"10.0.0.1", false},
        {"192.168.1.20", false},
        {"128.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"fe80::1", false},
        {"::", false},
        {"2001:db8::127", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Large and aligned enough for either address family, and zeroed so that unset fields such
        // as the port are defined.
        sockaddr_storage storage{};
        // A colon occurs in every IPv6 text and in no IPv4 one. Mapped addresses therefore go in
        // as AF_INET6, and the function has to look inside them.
        if (std::strchr(c.address, ':')) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            v6->sin6_family = AF_INET6;
            // inet_pton returns 1 only for text it could parse, so a mistyped row stops the test
            // instead of checking a zero address.
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1);
        } else {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            v4->sin_family = AF_INET;
            ASSERT_EQ(inet_pton(AF_INET, c.address, &v4->sin_addr), 1);
        }
        EXPECT_EQ(CCloudConnection::IsLoopbackAddress(reinterpret_cast<const sockaddr*>(&storage)), c.loopback);
    }
}
