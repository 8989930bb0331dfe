/*
 * Runs the cloud client against HTTP servers on the loopback inside the test process, and checks
 * both what the caller gets back and what went over the wire. A test typically starts a server
 * with a handler, points the client at its address with ZeltCloudClient_Init, makes its calls and
 * then reads the recorded requests as JSON. FakeCloud plays the working service, while canned
 * replies play broken ones. The client takes no handle, so its address is state shared by all
 * calls in the process, and the fixture clears it before and after each test.
 */
#include "ZeltCloudClientAPI.h"

#include "CLoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Reply = CLoopbackHttpServer::Reply;
using Request = CLoopbackHttpServer::Request;

// A body that is no JSON object gives an empty object, whose members read as empty texts;
// FakeCloud then answers that there is no such user.
QJsonObject BodyOf(const Request& request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// Sets only the body and leaves the rest of the reply at its defaults; a test wanting a delay, a
// status or raw bytes sets those itself.
Reply Json(const QJsonObject& object)
{
    Reply reply;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return reply;
}

// A cloud service that knows one account ("alice"/"secret") with two devices.
Reply FakeCloud(const Request& request)
{
    // Nothing is stored between requests, so one handler can serve two servers, and an added or
    // deleted device never changes the list.
    QJsonObject question = BodyOf(request);
    // A prefix test: rfind from position 0 can match only at the start. It comes before the
    // account checks because update questions are answered without a user. Only version 1.0.0 gets
    // status 1.
    if (request.path.rfind("/update/", 0) == 0) {
        return Json({{"status", question.value("version").toString() == "1.0.0" ? 1 : 0},
                     {"version", "1.2.0"},
                     {"url", "http://127.0.0.1/setup.bin"},
                     {"notes", "Faster live view"}});
    }
    // The user is checked before the password, so an unknown name gets this code whatever password
    // comes with it.
    if (question.value("user").toString() != "alice")
        return Json({{"result", ZELTCLOUD_ERR_NO_USER}});
    if (question.value("password").toString() != "secret")
        return Json({{"result", ZELTCLOUD_ERR_BAD_PASSWORD}});
    if (request.path == "/cloud/v1/devices/list") {
        QJsonArray devices;
        devices.append(
            QJsonObject{{"serial", "SN0001"}, {"name", "Hall"}, {"deviceUser", "admin"}, {"devicePassword", "p1"}});
        devices.append(QJsonObject{{"serial", "SN0002"},
                                   {"name", QString(200, QChar(0x00e9))}, // longer than the field, 2-byte chars
                                   {"deviceUser", "admin"},
                                   {"devicePassword", ""}});
        return Json({{"result", 1}, {"devices", devices}});
    }
    // Any other path gets a bare success for the known account, so tests of adding, changing and
    // deleting must look at the recorded request to learn what was sent.
    return Json({{"result", 1}});
}

class CloudFixture : public ::testing::Test
{
protected:
    // Cleans up first as well, so a test that expects ZELTCLOUD_ERR_NOT_INIT does not depend on
    // what ran before it.
    void SetUp() override { ZeltCloudClient_Cleanup(); }
    void TearDown() override
    {
        // The client lets go of its service before the server stops. m_server stays null in tests
        // that start none or use their own.
        ZeltCloudClient_Cleanup();
        if (m_server)
            m_server->Stop();
    }

    void StartServer(CLoopbackHttpServer::Handler handler)
    {
        m_server = std::make_unique<CLoopbackHttpServer>(std::move(handler));
        ASSERT_TRUE(m_server->Start());
    }

    std::unique_ptr<CLoopbackHttpServer> m_server;
};

} // namespace

TEST_F(CloudFixture, AccountDeviceListIsCopiedIntoBoundedRecords)
{
    StartServer(FakeCloud);
    ASSERT_EQ(ZeltCloudClient_Init(m_server->Address().c_str(), 15010, 10000), 1);
    std::vector<ZeltCloud_DeviceRecord> records(100);
    ASSERT_EQ(ZeltCloudClient_GetDeviceByUserName(records.data(), 100, "alice", "secret"), 2);
    EXPECT_STREQ(records[0].serial, "SN0001");
    EXPECT_STREQ(records[0].name, "Hall");
    EXPECT_STREQ(records[0].user, "admin");
    EXPECT_STREQ(records[0].password, "p1");
    // The long name is cut at a character boundary and terminated.
    size_t length = strnlen(records[1].name, sizeof records[1].name);
    // 63 whole characters of two bytes each, out of the 200 the service sent. strnlen keeps the
    // check inside the field should the terminator be absent.
    EXPECT_EQ(length, 126u);
    // Half a character at the end would decode to a replacement character and not convert back to
    // the same bytes.
    EXPECT_TRUE(QString::fromUtf8(records[1].name).toUtf8() == QByteArray(records[1].name));

    // Capacity bounds the copy even when the service lists more.
    ZeltCloud_DeviceRecord one[1];
    // The result counts the records copied, not the two the service listed.
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(one, 1, "alice", "secret"), 1);
}

TEST_F(CloudFixture, AccountErrorsComeBackAsServiceCodes)
{
    StartServer(FakeCloud);
    ASSERT_EQ(ZeltCloudClient_Init(m_server->Address().c_str(), 15010, 10000), 1);
    ZeltCloud_DeviceRecord records[4];
    // The service's own result code is handed through unchanged, so a caller can tell a wrong name
    // from a wrong password.
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "bob", "x"), ZELTCLOUD_ERR_NO_USER);
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "wrong"), ZELTCLOUD_ERR_BAD_PASSWORD);
    EXPECT_EQ(ZeltCloudClient_DeleteDevice("SN0001", "alice", "wrong"), ZELTCLOUD_ERR_BAD_PASSWORD);
}

TEST_F(CloudFixture, DeviceOperationsSendTheRecordFields)
{
    StartServer(FakeCloud);
    ASSERT_EQ(ZeltCloudClient_Init(m_server->Address().c_str(), 15010, 10000), 1);

    ZeltCloud_AddDeviceRequest add{};
    std::strcpy(add.serial, "SN0009");
    std::strcpy(add.name, "Gate 'north'");
    std::strcpy(add.address, "192.168.1.10");
    std::strcpy(add.port, "34567");
    std::strcpy(add.user, "admin");
    std::strcpy(add.password, "pw");
    EXPECT_EQ(ZeltCloudClient_AddDevice(&add, "alice", "secret"), 1);

    ZeltCloud_DeviceRecord change{};
    // The check below expects exactly 20 letters, the width of the field: the client must stop at
    // the field's end, not at a terminator.
    std::memset(change.serial, 'S', sizeof change.serial); // full field, no terminator
    std::strcpy(change.name, "Renamed");
    EXPECT_EQ(ZeltCloudClient_ChangeDevInfo(&change, "alice", "secret"), 1);
    EXPECT_EQ(ZeltCloudClient_DeleteDevice("SN0009", "alice", "secret"), 1);

    // Requests are kept in the order of the calls: 0 is the add, 1 the change, 2 the delete.
    std::vector<Request> seen = m_server->Requests();
    ASSERT_EQ(seen.size(), 3u); // the probe of Init sends no request
    QJsonObject sentAdd = BodyOf(seen[0]);
    EXPECT_EQ(seen[0].path, "/cloud/v1/devices/add");
    EXPECT_EQ(sentAdd.value("serial").toString(), "SN0009");
    EXPECT_EQ(sentAdd.value("name").toString(), "Gate 'north'");
    EXPECT_EQ(sentAdd.value("port").toString(), "34567");
    EXPECT_EQ(BodyOf(seen[1]).value("serial").toString(), QString(20, 'S'));
    EXPECT_EQ(BodyOf(seen[2]).value("serial").toString(), "SN0009");
}

TEST_F(CloudFixture, UpdateCheckFillsTheAnswer)
{
    StartServer(FakeCloud);
    ZeltCloudClient_Init(m_server->Address().c_str(), 15010, 10000);
    ZeltCloud_UpdateRecord record{};
    std::strcpy(record.version, "1.0.0");
    std::vector<char> params(ZELTCLOUD_UPDATE_PARAM_SIZE, 0);
    // Offsets 4 and 68 hold the texts that the request carries as "product" and "build". The block
    // is zeroed, so both texts are terminated.
    std::strcpy(params.data() + 4, "1");
    std::strcpy(params.data() + 68, "2015-06-23-15");
    EXPECT_EQ(ZeltCloudClient_TestUpdate(&record, params.data(), 1), 1);
    // FakeCloud gives 1 only for 1.0.0, so this also shows that the caller's version was sent
    // before the answer overwrote it.
    EXPECT_EQ(record.status, 1);
    EXPECT_STREQ(record.version, "1.2.0");
    EXPECT_STREQ(record.url, "http://127.0.0.1/setup.bin");
    EXPECT_STREQ(record.notes, "Faster live view");
    QJsonObject sent = BodyOf(m_server->Requests().back());
    EXPECT_EQ(sent.value("product").toString(), "1");
    EXPECT_EQ(sent.value("build").toString(), "2015-06-23-15");
}

TEST_F(CloudFixture, UpdateCheckAtItsOwnAddressLeavesTheAccountsService)
{
    StartServer(FakeCloud);
    ASSERT_EQ(ZeltCloudClient_Init(m_server->Address().c_str(), 15010, 10000), 1);
    CLoopbackHttpServer updates(FakeCloud);
    ASSERT_TRUE(updates.Start());

    ZeltCloud_UpdateRecord record{};
    std::strcpy(record.version, "1.0.0");
    std::vector<char> params(ZELTCLOUD_UPDATE_PARAM_SIZE, 0);
    // Both servers are given the same port number, yet each gets its own requests, so the address
    // text is what decides where a call goes.
    EXPECT_EQ(ZeltCloudClient_TestUpdateAt(updates.Address().c_str(), 15010, 10000, &record, params.data(), 1), 1);
    EXPECT_STREQ(record.version, "1.2.0");
    // An empty address is refused even though the client is set up for the account service; the
    // check does not fall back to that one.
    EXPECT_EQ(ZeltCloudClient_TestUpdateAt("", 15010, 10000, &record, params.data(), 1), ZELTCLOUD_ERR_NOT_INIT);
    EXPECT_EQ(ZeltCloudClient_TestUpdateAt(updates.Address().c_str(), 15010, 10000, nullptr, params.data(), 1),
              ZELTCLOUD_ERR_GENERIC);

    EXPECT_EQ(ZeltCloudClient_DeleteDevice("SN0001", "alice", "secret"), 1);
    // One request on each side: the delete still went to the address given to Init, and the two
    // refused update checks sent nothing.
    ASSERT_EQ(m_server->Requests().size(), 1u);
    EXPECT_EQ(m_server->Requests()[0].path, "/cloud/v1/devices/delete");
    ASSERT_EQ(updates.Requests().size(), 1u);
    EXPECT_EQ(updates.Requests()[0].path, "/update/v1/check");
    updates.Stop();
}

TEST_F(CloudFixture, BadPeersGiveConnectionErrorsNotSuccess)
{
    struct Case {
        const char* name;
        Reply reply;
        int expected;
    };
    Reply slow = Json({{"result", 1}, {"devices", QJsonArray()}});
    slow.delayMs = 60000; // far beyond the client's time-out
    Reply garbage;
    garbage.raw = "\x01\x02 this is not http";
    Reply notJson;
    notJson.body = "<html>oops</html>";
    Reply noResult = Json({{"devices", QJsonArray()}});
    Reply serverError;
    serverError.status = 500;
    Reply dropped;
    dropped.closeWithoutAnswer = true;
    Reply truncated;
    // Promises 100 bytes and delivers 11 before the end. The result in it looks like success but
    // must not be taken for one.
    truncated.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"result\":1";
    Reply wrongTypes = Json({{"result", 1}, {"devices", "SN0001"}});

    // The codes tell apart an answer that did not come in time, one that came whole but cannot be
    // used, and a connection that ended before the answer was complete.
    const Case cases[] = {
        {"slow", slow, ZELTCLOUD_ERR_TIMEOUT},
        {"garbage", garbage, ZELTCLOUD_ERR_BAD_REPLY},
        {"not json", notJson, ZELTCLOUD_ERR_BAD_REPLY},
        {"no result", noResult, ZELTCLOUD_ERR_BAD_REPLY},
        {"http 500", serverError, ZELTCLOUD_ERR_BAD_REPLY},
        {"dropped", dropped, ZELTCLOUD_ERR_IO},
        {"truncated", truncated, ZELTCLOUD_ERR_IO},
        {"wrong types", wrongTypes, ZELTCLOUD_ERR_BAD_REPLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLoopbackHttpServer server([&c](const Request&) { return c.reply; });
        ASSERT_TRUE(server.Start());
        // Succeeds even for the broken peers, since it only probes the connection; the bad reply
        // shows at the first request. Each round points the client at the new server.
        ASSERT_EQ(ZeltCloudClient_Init(server.Address().c_str(), 15010, 5000), 1);
        ZeltCloud_DeviceRecord records[4]{};
        EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 4, "alice", "secret"), c.expected);
        server.Stop();
    }
}

TEST_F(CloudFixture, NoOrUnreachableServerIsAConnectionError)
{
    ZeltCloud_DeviceRecord records[1];
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 1, "alice", "secret"), ZELTCLOUD_ERR_NOT_INIT);
    EXPECT_EQ(ZeltCloudClient_Init(nullptr, 15010, 300), ZELTCLOUD_ERR_NOT_INIT);
    EXPECT_EQ(ZeltCloudClient_Init("", 15010, 300), ZELTCLOUD_ERR_NOT_INIT);

    // A port that was free a moment ago: nothing listens there any more.
    std::string address;
    {
        // No request is sent to this server, so it needs no handler. Its address is copied out
        // before the block ends and the server goes.
        CLoopbackHttpServer gone(nullptr);
        ASSERT_TRUE(gone.Start());
        address = gone.Address();
    }
    EXPECT_EQ(ZeltCloudClient_Init(address.c_str(), 15010, 10000), ZELTCLOUD_ERR_CONNECT);
    // Not ZELTCLOUD_ERR_NOT_INIT as at the top: after an Init that could not connect, calls report
    // the connection error instead.
    EXPECT_EQ(ZeltCloudClient_GetDeviceByUserName(records, 1, "alice", "secret"), ZELTCLOUD_ERR_CONNECT);
    // The missing serial is reported rather than the unreachable server, so arguments are checked
    // before connecting.
    EXPECT_EQ(ZeltCloudClient_DeleteDevice(nullptr, "alice", "secret"), ZELTCLOUD_ERR_GENERIC);
}
