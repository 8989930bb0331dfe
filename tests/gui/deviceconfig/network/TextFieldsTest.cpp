// Every text field of the network tabs: a text that fills its field goes to the device whole,
// one that does not fit is refused by name, texts are UTF-8 both ways (passwords included), and
// a field without a terminator is shown within its own bytes.
#include "NetworkFixture.h"

#include "deviceconfig/network/CNetDASConfig.h"
#include "deviceconfig/network/CNetDDNSConfig.h"
#include "deviceconfig/network/CNetEmailConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetPPOEConfig.h"

#include <QLineEdit>

namespace {

// Drives the text fields of five config pages through their line edits, with the simulator as the
// device. kCases ties each widget to its caption, its key in the simulator and its byte range in
// the page's block, and three of the four tests loop over it: reset the simulator, enable the
// page, show it, then compare what is shown, sent and stored. The simulator is set up before the
// page is shown, because the page takes its texts from the device's answer. Raw block bytes are
// compared where the stored text alone would not show what surrounds it.
[[maybe_unused]] const auto* const g_textFieldsEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// One text field. The id picks both the page and its command, so it must be known to pageOf. The
// range is counted in bytes of the block, not characters: at 324 + 66 = 390 with width 64 the
// field covers bytes 390 to 453.
struct TextCase {
    int id;
    const char* widget;
    const char* caption;
    const char* key;
    int at;
    int width;
};

// PPPoE, DAS, e-mail, FTP and the first DDNS entry, with the simulator's key of each.
const TextCase kCases[] = {
    {9, "lineEditUserName", "UserName", "userName", 76, 64},
    {9, "lineEditPassword", "Password", "password", 140, 64},
    {3, "lineEditServerAddr", "Server Address", "serverAddress", 1, 64},
    {3, "lineEditUserName", "UserName", "userName", 72, 64},
    {3, "lineEditPassword", "Password", "password", 136, 64},
    {3, "lineEditSerialNO", "SerialNO", "deviceId", 200, 64},
    {5, "lineEditSMTPServerAddr", "SMTP Server", "smtpServer", 4, 64},
    {5, "lineEditUserName", "UserName", "userName", 76, 64},
    {5, "lineEditPassword", "Password", "password", 140, 64},
    {5, "lineEditSender", "Sender", "sender", 209, 64},
    {5, "lineEditRecipient", "Recipient", "recipient", 273, 32},
    {5, "lineEditSubject", "Subject", "subject", 593, 64},
    {7, "lineEditServerAddr", "Server Address", "server", 4, 64},
    {7, "lineEditUserName", "UserName", "userName", 76, 64},
    {7, "lineEditPassword", "Password", "password", 140, 64},
    {7, "lineEditRemotePath", "Remote Path", "remotePath", 208, 260},
    {8, "lineEditDomain", "Domain", "entries.0.domain", 324 + 66, 64},
    {8, "lineEditUserName", "UserName", "entries.0.userName", 324 + 204, 64},
    {8, "lineEditPassword", "Password", "entries.0.password", 324 + 268, 64},
};

class TextFields : public NetworkFixture
{
protected:
    // Id 8 has no case of its own and reaches the DDNS page through the default. Any other
    // unlisted id would land there too, so a new page in kCases needs its own case here.
    CConfigPageBase* pageOf(CNetworkConfig* network, int id)
    {
        switch (id) {
        case 9:
            return network->pppoePage();
        case 3:
            return network->dasPage();
        case 5:
            return network->emailPage();
        case 7:
            return network->ftpPage();
        default:
            return network->ddnsPage();
        }
    }
    // DDNS keeps its flag per entry, so id 8 enables entry 0, the one kCases describes; the other
    // pages have a single flag. A failed ASSERT leaves only this method, and the calling test goes
    // on.
    void enable(int id)
    {
        const QString key = id == 8 ? QStringLiteral("entries.0.enable") : QStringLiteral("enable");
        ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2 1").arg(commandOf(id)).arg(key)), "ok");
    }
    static void reload(CConfigPageBase* page)
    {
        page->hide();
        page->show();
        ASSERT_TRUE(waitLoaded(page));
    }
};

} // namespace

TEST_F(TextFields, FullFieldsGoWholeTextsThatDoNotFitAreRefusedByName)
{
    CNetworkConfig* network = openNetwork();
    const QString eAcute = QString::fromUtf8("\xc3\xa9");
    for (const TextCase& c : kCases) {
        // Widget names repeat between pages (lineEditUserName is on all five), so the trace needs
        // the id to tell which field failed.
        SCOPED_TRACE(std::to_string(c.id) + " " + c.widget);
        const int command = commandOf(c.id);
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        enable(c.id);
        CConfigPageBase* page = pageOf(network, c.id);
        // Neighbouring cases often share a page. Leaving it first makes the next showTab a change
        // of tab, after the simulator was reset behind the page.
        network->tabs()->setCurrentIndex(0);
        ASSERT_TRUE(showTab(network, page));
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(c.widget));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());

        // Exactly the field's width: no terminator, nothing cut.
        const QString full(c.width, QLatin1Char('a'));
        retypeText(edit, full);
        ASSERT_TRUE(applyWrites(network, command)) << toast().toStdString();
        EXPECT_EQ(object(command, -1).value(QLatin1String(c.key)).toString(), full);
        // Compares the raw bytes too: with all 64 bytes in use there is no room for a terminator,
        // and a writer that keeps one back would lose the last character.
        EXPECT_EQ(QByteArray(page->block() + c.at, c.width), full.toUtf8());

        // One byte over, and whole characters that run over: refused, naming the field.
        const QString refusal =
            QStringLiteral("%1 is too long: at most %2 bytes").arg(QLatin1String(c.caption)).arg(c.width);
        // The second text has fewer characters than the field has bytes: for width 64 it is 33
        // characters of two bytes, 66 bytes in all. A check that counted characters would let it
        // through. The value stored before must survive both refusals.
        for (const QString& tooLong : {QString(c.width + 1, QLatin1Char('b')), QString(c.width / 2 + 1, eAcute[0])}) {
            retypeText(edit, tooLong);
            EXPECT_FALSE(applyWrites(network, command));
            EXPECT_EQ(toast(), refusal);
            EXPECT_EQ(object(command, -1).value(QLatin1String(c.key)).toString(), full);
        }
    }
}

TEST_F(TextFields, NonAsciiTextsArriveAndReturnByteForByte)
{
    CNetworkConfig* network = openNetwork();
    // Six characters in ten bytes, mixing one, two and three byte sequences. A hex escape takes
    // every hex digit after it, so a letter from a to f right behind one would need a split
    // literal.
    const QString stored = QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac\xc3\xbc");
    const QString typed = QString::fromUtf8("\xce\xa9mega\xe2\x82\xac");
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.widget);
        const int command = commandOf(c.id);
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        enable(c.id);
        ASSERT_EQ(
            sim().Control(QStringLiteral("config put %1 -1 %2 %3").arg(command).arg(QLatin1String(c.key), stored)),
            "ok");
        CConfigPageBase* page = pageOf(network, c.id);
        network->tabs()->setCurrentIndex(0);
        ASSERT_TRUE(showTab(network, page));
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(c.widget));
        EXPECT_EQ(edit->text(), stored);
        // Applied once untouched, so that a fault in reading and one in writing typed text show up
        // at different lines.
        ASSERT_TRUE(applyWrites(network, command));
        EXPECT_EQ(object(command, -1).value(QLatin1String(c.key)).toString(), stored);
        retypeText(edit, typed);
        ASSERT_TRUE(applyWrites(network, command));
        EXPECT_EQ(object(command, -1).value(QLatin1String(c.key)).toString(), typed);
    }
}

TEST_F(TextFields, FieldsWithoutTerminatorOrValidTextShowBoundedAndGoBackUnchanged)
{
    CNetworkConfig* network = openNetwork();
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.widget);
        const int command = commandOf(c.id);
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        enable(c.id);
        CConfigPageBase* page = pageOf(network, c.id);
        ASSERT_TRUE(showTab(network, page));
        // The field full of 'c' with no terminator, the next byte not zero, and every other
        // field invalid UTF-8 where it is text.
        QByteArray block = blockOf(page);
        // The replacement is as long as what it replaces, so the offsets of the other fields still
        // hold.
        block.replace(c.at, c.width, QByteArray(c.width, 'c'));
        // With a zero behind the field, a reader running past its end would stop there and look
        // right. A field that ends the block has no next byte to set.
        if (c.at + c.width < block.size())
            block[c.at + c.width] = '\x01';
        // 0xff and 0xfe occur nowhere in UTF-8, and 0xc3 opens a sequence that is not completed.
        // Where another field starts right behind this one, as the password at 76 + 64 = 140, its
        // 0xff replaces the 0x01 set above, which is not zero either.
        for (const TextCase& other : kCases)
            if (other.id == c.id && other.at != c.at)
                block.replace(other.at, 3, QByteArray("\xff\xfe\xc3", 3));
        QByteArray emitted;
        // The bytes are copied inside the slot, since the pointer is only known to hold during the
        // signal. The lambda refers to a variable of this iteration, so it must be disconnected
        // before the iteration ends.
        const QMetaObject::Connection spy = QObject::connect(
            page, &CConfigPageBase::saveConfig, [&](int, char* data, int size) { emitted = QByteArray(data, size); });
        answerWith(page, command, block);
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(c.widget));
        EXPECT_EQ(edit->text(), QString(c.width, QLatin1Char('c')));
        QTest::mouseClick(applyOf(network), Qt::LeftButton);
        QObject::disconnect(spy);
        // Nothing the operator left alone is rewritten: not the full field, not the bytes that
        // are no UTF-8.
        EXPECT_EQ(emitted, block);
    }
}

TEST_F(TextFields, AShorterSerialNumberLeavesNothingOfTheOldOneBehind)
{
    CNetworkConfig* network = openNetwork();
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20022 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20022 -1 deviceId ABCDEFGHIJKLMNOP")), "ok");
    CConfigPageBase* page = network->dasPage();
    ASSERT_TRUE(showTab(network, page));
    retypeText(page->findChild<QLineEdit*>(QStringLiteral("lineEditSerialNO")), QStringLiteral("XY"));
    ASSERT_TRUE(applyWrites(network, 20022));
    // The raw field shows what the text would hide: 14 of the 16 old characters could still stand
    // behind a terminator after XY. Two bytes and 62 zeros make up the full 64.
    EXPECT_EQ(QByteArray(page->block() + 200, 64), QByteArray("XY") + QByteArray(62, '\0'));
    EXPECT_EQ(object(20022, -1).value(QStringLiteral("deviceId")).toString(), QStringLiteral("XY"));
}
