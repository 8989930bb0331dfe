// The simulator's configuration controls that tests of the configuration pages stand on:
// random objects must be valid objects of their command and agree with the rules every
// client applies when it saves; stored objects must come back byte for byte.
#include "CDeviceSimulator.h"

#include "Varnel.h"
#include "VarnelSchema.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <vector>

namespace {

// Google Test builds a new fixture for each test, so each one starts its own simulator and no
// stored object or failure setting carries over. The tests talk to it in text lines of the form
// "config <verb> <command> <channel> ...".
class SimConfigControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
    }

    // Returns the stored text behind "ok " unparsed, which lets callers compare it byte for byte.
    // With another answer the expectation fails, but the rest of the text is still returned.
    QString Get(int command, int channel)
    {
        const QString answer = m_sim.Control(QStringLiteral("config get %1 %2").arg(command).arg(channel));
        EXPECT_TRUE(answer.startsWith(QLatin1String("ok "))) << answer.left(200).toStdString();
        return answer.mid(3);
    }

    // The object of a get as the structure a client would hold.
    std::vector<unsigned char> Block(int command, int channel)
    {
        // The command must have a schema, since the pointer is used at once. The schema gives the
        // size of the block, which starts out zeroed, and FromObject then writes the fields of the
        // object into it.
        const varnel::Schema* schema = varnel::SchemaForCommand(command);
        std::vector<unsigned char> block(schema->size, 0);
        const QJsonObject object = QJsonDocument::fromJson(Get(command, channel).toUtf8()).object();
        EXPECT_EQ(varnel::FromObject(*schema, object, block.data()), 0);
        return block;
    }

    CDeviceSimulator m_sim;
};

// Checks one linkage block: what its masks may contain, that each switch agrees with its mask, and
// the fixed values at the end. The caller passes the numbers of channels and outputs that the same
// object reports.
void ExpectConsistent(const EVENT_LINKAGE_INFO& linkage, int channels, int outputs)
{
    const struct {
        const uint8_t* mask;
        uint8_t on;
        int count;
    } masks[] = {{linkage.recordMask, linkage.recordOn, channels},
                 {linkage.tourMask, linkage.tourOn, channels},
                 {linkage.snapshotMask, linkage.snapshotOn, channels},
                 {linkage.alarmOutMask, linkage.alarmOutOn, outputs}};
    for (const auto& m : masks) {
        bool any = false;
        for (int i = 0; i < 128; ++i) {
            // Entries below the count may be 0 or 1 and the rest must be 0. The count is capped at
            // 64: with 4 outputs entries 4 to 127 must be 0, with 100 channels entries 64 to 127.
            EXPECT_LE(m.mask[i], i < std::min(m.count, 64) ? 1 : 0) << "entry " << i;
            any = any || m.mask[i];
        }
        // The switch is on exactly when at least one entry is set, so neither an empty mask
        // switched on nor a filled one switched off passes.
        EXPECT_EQ(m.on, any ? 1 : 0);
    }
    EXPECT_EQ(linkage.saved, 1);
    EXPECT_GE(linkage.recordDelay, 10);
    EXPECT_GE(linkage.alarmOutDelay, 10);
}

} // namespace

TEST_F(SimConfigControl, RandomObjectsAreValidRepeatableAndCarryUnknownKeys)
{
    for (const varnel::Schema* schema : varnel::AllSchemas()) {
        SCOPED_TRACE(schema->name);
        // The arguments after the command are the channel, 0, and the seed, 7. The same seed is
        // used again below and must give the same text.
        ASSERT_EQ(m_sim.Control(QStringLiteral("config random %1 0 7").arg(schema->command)), "ok");
        const QString first = Get(schema->command, 0);
        const QJsonObject object = QJsonDocument::fromJson(first.toUtf8()).object();
        // The object has to pass the check although it carries a key the schema does not know.
        EXPECT_EQ(varnel::CheckObject(*schema, object), 0);
        EXPECT_TRUE(object.contains(QStringLiteral("zNewerKey")));
        ASSERT_EQ(m_sim.Control(QStringLiteral("config random %1 0 7").arg(schema->command)), "ok");
        EXPECT_EQ(Get(schema->command, 0), first);
    }
    ASSERT_EQ(m_sim.Control(QStringLiteral("config random %1 0 8").arg(VARNEL_CMD_MOTION)), "ok");
    ASSERT_EQ(m_sim.Control(QStringLiteral("config random %1 0 9").arg(VARNEL_CMD_MOTION)), "ok");
    EXPECT_NE(Get(VARNEL_CMD_MOTION, 0), Get(VARNEL_CMD_MOTION, 1));
}

TEST_F(SimConfigControl, RandomObjectsFollowTheRulesClientsSaveBy)
{
    // Several seeds are tried because one random object may happen to satisfy a rule.
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        for (const int command : {VARNEL_CMD_MOTION, VARNEL_CMD_SHELTER, VARNEL_CMD_VIDEO_LOSS, VARNEL_CMD_ALARM_IN,
                                  VARNEL_CMD_ALARM_OUT, VARNEL_CMD_ABNORMAL})
            ASSERT_EQ(m_sim.Control(QStringLiteral("config random %1 1 %2").arg(command).arg(seed)), "ok");

        MOTION_ALARM_CONFIG_INFO motion;
        // The bytes are copied into a structure of its own, so the temporary block may end with
        // this statement.
        std::memcpy(&motion, Block(VARNEL_CMD_MOTION, 1).data(), sizeof motion);
        ExpectConsistent(motion.linkage, motion.caps.channelCount1 + motion.caps.channelCount2,
                         motion.caps.alarmOutputs);
        for (int row = 0; row < 32; ++row) {
            // The lowest regionColumns bits of a row may be set: 22 columns allow 0x3FFFFF. The
            // shift is done in 64 bits so that 32 columns still give a full mask. Rows from
            // regionRows on must be empty.
            const uint64_t allowed = row < motion.regionRows ? (uint64_t{1} << motion.regionColumns) - 1 : 0;
            EXPECT_EQ(motion.region[row] & ~allowed, 0u) << "row " << row;
        }

        VIDEO_LOSS_ALARM_CONFIG_INFO loss;
        std::memcpy(&loss, Block(VARNEL_CMD_VIDEO_LOSS, 1).data(), sizeof loss);
        ExpectConsistent(loss.linkage, loss.caps.channelCount1 + loss.caps.channelCount2, loss.caps.alarmOutputs);

        // The block is kept in a named variable because alarmIn points into it and is read several
        // times below.
        std::vector<unsigned char> in = Block(VARNEL_CMD_ALARM_IN, 1);
        const auto* alarmIn = reinterpret_cast<const ALARM_IN_CONFIG_INFO*>(in.data());
        ExpectConsistent(alarmIn->localAlarm.linkage, alarmIn->analogChannels + alarmIn->digitalChannels,
                         alarmIn->alarmOutputs);
        ExpectConsistent(alarmIn->ipcAlarm[63].linkage, alarmIn->analogChannels + alarmIn->digitalChannels,
                         alarmIn->alarmOutputs);

        ALARM_OUT_CONFIG_INFO out;
        std::memcpy(&out, Block(VARNEL_CMD_ALARM_OUT, 1).data(), sizeof out);
        // The state of an output is not left to chance: random objects carry 0 for each one.
        for (const ALARM_OUT_ENTRY& entry : out.outputs)
            EXPECT_EQ(entry.state, 0);
    }
}

TEST_F(SimConfigControl, SetStoresTheObjectAsGivenUnchecked)
{
    // Out of range, with a text whose blanks a word split would lose.
    const QString object = QStringLiteral(R"({"name":"two  blanks","sensitivity":99})");
    // Set stores the rest of the line as it is. It does not hold the object against the schema, so
    // tests can plant values that a client would have to cope with.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config set %1 2 %2").arg(VARNEL_CMD_MOTION).arg(object)), "ok");
    EXPECT_EQ(Get(VARNEL_CMD_MOTION, 2), object);
    // Text that does not parse as JSON is refused, and the object stored before stays in place, as
    // the next get shows.
    EXPECT_TRUE(m_sim.Control(QStringLiteral("config set %1 2 {not json").arg(VARNEL_CMD_MOTION))
                    .startsWith(QLatin1String("error: ")));
    EXPECT_EQ(Get(VARNEL_CMD_MOTION, 2), object);
    // A raw block of the device's own: hexadecimal.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config set 0 -1 0102ff")), "ok");
    EXPECT_EQ(Get(0, -1), QStringLiteral("0102ff"));
}

TEST_F(SimConfigControl, FailTakesADeviceErrorOrOff)
{
    // A failure takes a negative code or "off"; a positive number or a missing argument is
    // refused. A random object needs its seed, so the line that ends after the channel is refused
    // as well.
    const struct {
        const char* line;
        bool ok;
    } cases[] = {
        {"config fail 31045 -10005", true}, {"config fail 31045 off", true},
        {"config fail 31045 5", false},     {"config fail 31045", false},
        {"config random 31045 0", false},   {"config random 97 0 1", false}, // a raw block has no fields to choose
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString answer = m_sim.Control(QString::fromLatin1(c.line));
        // The answer must be exactly "ok" to count as accepted; any other text counts as a
        // refusal.
        EXPECT_EQ(answer == QLatin1String("ok"), c.ok) << answer.toStdString();
    }
}
