// The ping's diagnostic transcript in the debug log, against this machine's loopback address.
#include "devices/CIcmpPing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace {

// Guards g_lines, since Qt calls the message handler on whichever thread logs. The handler is a
// plain function pointer without user data, so the lines are kept at file level and not in the
// fixture.
QMutex g_linesMutex;
QStringList g_lines;

void Collect(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // The category may be null. Messages of other categories are swallowed while this handler is
    // installed.
    if (QByteArray(context.category ? context.category : "") != "pelk.devices.ping")
        return;
    QMutexLocker lock(&g_linesMutex);
    g_lines << text;
}

class IcmpPingTranscript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty probe means real echoes, whatever an earlier test had installed.
        CIcmpPing::SetProbe({});
        QLoggingCategory::setFilterRules(QStringLiteral("pelk.devices.ping.debug=true"));
        m_previous = qInstallMessageHandler(&Collect);
    }
    void TearDown() override
    {
        // The old handler returns before the lines are cleared, so later messages no longer reach
        // the list.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        QMutexLocker lock(&g_linesMutex);
        g_lines.clear();
    }
    static QStringList Lines()
    {
        QMutexLocker lock(&g_linesMutex);
        return g_lines;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(IcmpPingTranscript, EchoToLoopbackIsTranscribed)
{
    const bool answered = CIcmpPing::Ping(QStringLiteral("127.0.0.1"), 10000);
    const QStringList lines = Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Pinging 127.0.0.1 with 32 bytes of data:"));
    if (lines.contains(QStringLiteral("Create socket error"))) {
        // Neither a datagram nor a raw ICMP socket is allowed here: no answer, no statistics.
        EXPECT_FALSE(answered);
        // The opening line and the error, nothing more.
        EXPECT_EQ(lines.size(), 2);
        return;
    }
    ASSERT_TRUE(answered) << lines.join('\n').toStdString();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // Only the beginning is compared, because the time differs from run to run.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Replay from 127.0.0.1: bytes=32 time"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Ping statistics for 127.0.0.1:"));
    EXPECT_EQ(lines[3], QStringLiteral("\tPackets: Sent = 1, Received = 1, Lost = 0 (0% loss),"));
}

TEST_F(IcmpPingTranscript, ANameShowsTheAddressItResolvedTo)
{
    // The answer is ignored: the opening line is written first and shows the address whether or
    // not an echo can be sent.
    CIcmpPing::Ping(QStringLiteral("localhost"), 1000);
    const QStringList lines = Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Pinging localhost [127.0.0.1] with 32 bytes of data:"));
}

// The link check pings every device through one pinger: one socket for all its echoes, and
// each echo answered by its own host only.
TEST_F(IcmpPingTranscript, OnePingerKeepsOneSocketForAllItsEchoes)
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // Linux lists one entry here for each open descriptor. Entries that every listing contains
    // cancel out, as only differences are compared.
    const uint before = descriptors.count();
    uint whileKept = 0;
    {
        CIcmpPing pinger;
        const QString hosts[] = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")};
        for (const QString& host : hosts) {
            {
                // Each echo's transcript is checked alone. The lock must be released before Echo,
                // because Collect takes the same mutex when the ping logs.
                QMutexLocker lock(&g_linesMutex);
                g_lines.clear();
            }
            const bool answered = pinger.Echo(host, 10000);
            const QStringList lines = Lines();
            if (lines.contains(QStringLiteral("Create socket error")))
                GTEST_SKIP() << "no ICMP socket may be opened here";
            ASSERT_TRUE(answered) << host.toStdString() << "\n" << lines.join('\n').toStdString();
            ASSERT_GE(lines.size(), 2);
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Replay from %1: bytes=32 time").arg(host)))
                << lines[1].toStdString();
            // A new QDir each time, since a QDir keeps the list it has once read.
            const uint now = QDir(descriptors.path()).count();
            // The first echo sets the mark; the later two, to another host and back, must not
            // raise it.
            if (whileKept == 0)
                whileKept = now;
            EXPECT_EQ(now, whileKept) << "an echo opened a socket of its own";
        }
        EXPECT_EQ(whileKept, before + 1);
    }
    // The pinger is gone, and its socket with it.
    EXPECT_EQ(QDir(descriptors.path()).count(), before);
}

TEST_F(IcmpPingTranscript, ReplacedProbeSendsNothingAndWritesNothing)
{
    CIcmpPing::SetProbe([](const QString&, int) { return true; });
    // The probe's answer comes back as the ping's own, and the empty transcript shows that the
    // real road was not taken.
    EXPECT_TRUE(CIcmpPing::Ping(QStringLiteral("127.0.0.1"), 1000));
    EXPECT_TRUE(Lines().isEmpty());
    CIcmpPing::SetProbe({});
}
