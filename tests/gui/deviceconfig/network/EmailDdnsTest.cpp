// The e-mail tab's test mail and recipient, and the DDNS tab's list of services.
#include "NetworkFixture.h"

#include "deviceconfig/network/CNetDDNSConfig.h"
#include "deviceconfig/network/CNetEmailConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

namespace {

// The pointer is never read: its initializer runs before main for the side effect of registering
// the environment, and GoogleTest owns the object from then on.
[[maybe_unused]] const auto* const g_emailDdnsEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// The control strings in this file spell these numbers out as text, for instance "config put
// 20003", so a changed constant has to be changed there too.
constexpr int kEmail = 20003;
constexpr int kMailTest = 21006;
constexpr int kDdns = 20002;
constexpr int kDdnsList = 21001;

// Each test puts settings into the simulated device first, then opens the page, works its widgets
// and compares what the device holds afterwards. The open helpers leave the dialog in m_network,
// which the tests need for pressing Apply.
class EmailDdns : public NetworkFixture
{
protected:
    // Switches the service on in the device before the dialog opens, so the page loads with its
    // service running. The checks are EXPECT because GoogleTest's ASSERT macros only work in
    // functions returning void.
    CNetEmailConfig* openEmail()
    {
        EXPECT_EQ(sim().Control(QStringLiteral("config put 20003 -1 enable 1")), "ok");
        CNetworkConfig* network = openNetwork();
        m_network = network;
        EXPECT_TRUE(showTab(network, network->emailPage()));
        return network->emailPage();
    }
    CNetDDNSConfig* openDdns()
    {
        CNetworkConfig* network = openNetwork();
        m_network = network;
        EXPECT_TRUE(showTab(network, network->ddnsPage()));
        return network->ddnsPage();
    }
    // findChild searches the whole tree below the page and returns null when no child has both
    // that object name and type T. The names passed in must therefore match the page's object
    // names exactly.
    template <typename T>
    static T* child(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    CNetworkConfig* m_network = nullptr;
};

} // namespace

// The three cases run on one page without reopening it, so they also show that a failed test mail
// does not block the next one.
TEST_F(EmailDdns, TheTestMailCarriesTheFormAndShowsItsOutcome)
{
    CNetEmailConfig* page = openEmail();
    auto* test = child<QPushButton>(page, "pushButtonTest");
    auto* status = child<QLabel>(page, "labelStatus");
    EXPECT_TRUE(status->text().isEmpty());
    // Each case has its own subject, so a subject left over from an earlier case cannot satisfy
    // the checks.
    const struct {
        const char* name;
        const char* control;
        const char* subject;
        const char* outcome;
    } cases[] = {
        {"the device sends it", "mailtest ok", "first", "Test Success!"},
        {"the device cannot reach the server", "mailtest fail -1", "second", "Connect Server Failed!"},
        {"it goes out again", "mailtest ok", "third", "Test Success!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim().Control(QString::fromLatin1(c.control)), "ok");
        retypeText(child<QLineEdit>(page, "lineEditSubject"), QString::fromLatin1(c.subject));
        const int tests = writes(kMailTest);
        QTest::mouseClick(test, Qt::LeftButton);
        // Checked before any waiting: the click itself has to set this text and lock the button,
        // not the answer that comes later.
        EXPECT_EQ(status->text(), QStringLiteral("Checking..."));
        EXPECT_FALSE(test->isEnabled());
        // The button coming back is the sign that the outcome is in; the status text is only final
        // after that.
        ASSERT_TRUE(waitUntil([&] { return test->isEnabled(); }, kBudgetMs));
        EXPECT_EQ(status->text(), QString::fromLatin1(c.outcome));
        // The values on the form went out, though never saved.
        EXPECT_EQ(writes(kMailTest), tests + 1);
        EXPECT_EQ(object(kMailTest, -1).value(QStringLiteral("subject")).toString(), QString::fromLatin1(c.subject));
        EXPECT_NE(object(kEmail, -1).value(QStringLiteral("subject")).toString(), QString::fromLatin1(c.subject));
    }
    // A result of another device.
    emit m_window->updateNetEmailTestResult(device() + 1000, -1, 1);
    // The last case left "Test Success!" on the label, so this text proves that the page reacted
    // to the foreign result and counted it as a failure.
    EXPECT_EQ(status->text(), QStringLiteral("Checking Failed!"));
    EXPECT_TRUE(test->isEnabled());

    // A text that does not fit stops the test before anything is sent.
    const int tests = writes(kMailTest);
    // 33 one-byte characters are one over the limit of 32 bytes.
    retypeText(child<QLineEdit>(page, "lineEditRecipient"), QString(33, QLatin1Char('r')));
    // Emptied first, so the message read below can only come from this click.
    clearToast();
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Recipient is too long: at most 32 bytes"));
    EXPECT_TRUE(test->isEnabled());
    // Something that must not happen gives no signal to wait for, so a wrongly sent mail gets 200
    // ms to show up in the count.
    QTest::qWait(200);
    EXPECT_EQ(writes(kMailTest), tests);
}

TEST_F(EmailDdns, NoTestMailWithoutTheBoundDevicesBlock)
{
    // Set before the dialog opens, so that the page's first read is the one that fails.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 20003 -1")), "ok");
    CNetworkConfig* network = openNetwork();
    CNetEmailConfig* page = network->emailPage();
    network->tabs()->setCurrentWidget(page);
    // The page becomes usable even though its read failed, so being enabled does not prove that
    // settings were loaded.
    ASSERT_TRUE(waitUntil([&] { return page->isEnabled(); }, kBudgetMs));
    // The device answers normally again, which leaves the page's own check as the only reason for
    // the refusal.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 20003 off")), "ok");
    clearToast();
    // The slot is called directly, so the result does not depend on the state of the button.
    page->onbtnTest();
    EXPECT_EQ(toast(),
              QStringLiteral("Email Save Config The settings were not read from the device; nothing was sent"));
    QTest::qWait(200);
    EXPECT_EQ(writes(kMailTest), 0);
}

// An emptied port is what the operator has while retyping it: with the service on, a save and
// a test mail are refused by name, and neither port 0 nor the old port goes out unasked.
TEST_F(EmailDdns, AnEmptiedPortIsRefusedByNameAndNoMailGoesToPortZero)
{
    CNetEmailConfig* page = openEmail();
    auto* port = child<QLineEdit>(page, "lineEditSMTPPort");
    // Both conditions are needed, because a page is also enabled after a failed read.
    ASSERT_TRUE(waitUntil([&] { return page->isEnabled() && page->blockLoaded(); }, kBudgetMs));
    const int stored = object(kEmail, -1).value(QStringLiteral("smtpPort")).toInt();
    // A stored port above 0 keeps "unchanged" and "overwritten with 0" apart in the checks below.
    ASSERT_GT(stored, 0);
    retypeText(port, QString());
    // False means that no write arrived: the refused save sent nothing at all.
    EXPECT_FALSE(applyWrites(m_network, kEmail));
    EXPECT_EQ(toast(), QStringLiteral("Port must not be empty"));
    const int tests = writes(kMailTest);
    clearToast();
    QTest::mouseClick(child<QPushButton>(page, "pushButtonTest"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Port must not be empty"));
    // A typed 0 is refused with the range message, separate from the one for an empty field.
    retypeText(port, QStringLiteral("0"));
    clearToast();
    QTest::mouseClick(child<QPushButton>(page, "pushButtonTest"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Port must be a number from 1 to 65535"));
    QTest::qWait(200);
    EXPECT_EQ(writes(kMailTest), tests);
    // One refused save and two refused test mails later, the device still has its first port.
    EXPECT_EQ(object(kEmail, -1).value(QStringLiteral("smtpPort")).toInt(), stored);

    // A typed port goes out; with the service off an emptied field keeps the stored one.
    retypeText(port, QStringLiteral("587"));
    ASSERT_TRUE(applyWrites(m_network, kEmail));
    EXPECT_EQ(object(kEmail, -1).value(QStringLiteral("smtpPort")).toInt(), 587);
    // The service was on since openEmail, so this click switches it off.
    QTest::mouseClick(child<QCheckBox>(page, "checkBoxEnable"), Qt::LeftButton);
    port->clear();
    ASSERT_TRUE(applyWrites(m_network, kEmail)) << toast().toStdString();
    const QJsonObject now = object(kEmail, -1);
    // 587 comes from the save before, while enable 0 proves that this save did go out with the
    // port field empty.
    EXPECT_EQ(now.value(QStringLiteral("smtpPort")).toInt(), 587);
    EXPECT_EQ(now.value(QStringLiteral("enable")).toInt(), 0);
}

// The device stores the word "none" for a missing recipient. The page shows that as an empty
// field, so a save has to tell an untouched field from an edited one instead of copying its text.
TEST_F(EmailDdns, TheRecipientNoneShowsEmptyAndStaysNoneUnlessEdited)
{
    CNetEmailConfig* page = openEmail();
    auto* recipient = child<QLineEdit>(page, "lineEditRecipient");
    EXPECT_EQ(object(kEmail, -1).value(QStringLiteral("recipient")).toString(), QStringLiteral("none"));
    EXPECT_TRUE(recipient->text().isEmpty());
    QTest::mouseClick(applyOf(m_network), Qt::LeftButton);
    ASSERT_TRUE(waitWrites(kEmail, 1));
    EXPECT_EQ(object(kEmail, -1).value(QStringLiteral("recipient")).toString(), QStringLiteral("none"));
    retypeText(recipient, QStringLiteral("ops@example.com"));
    QTest::mouseClick(applyOf(m_network), Qt::LeftButton);
    // The count runs on from the first save, hence 2.
    ASSERT_TRUE(waitWrites(kEmail, 2));
    EXPECT_EQ(object(kEmail, -1).value(QStringLiteral("recipient")).toString(), QStringLiteral("ops@example.com"));
}

TEST_F(EmailDdns, TheServiceListHoldsAtMostFiveAndReadsNothingPastTheBlock)
{
    CNetDDNSConfig* page = openDdns();
    auto* services = child<QComboBox>(page, "comboBoxDDNSType");
    // The count is limited to the range 0 to 5: 6 and INT_MAX list five services, -1 lists none.
    const struct {
        const char* name;
        int count;
        int items;
    } cases[] = {{"none", 0, 0}, {"three", 3, 3},      {"five", 5, 5},
                 {"six", 6, 5},  {"minus one", -1, 0}, {"the largest count", INT_MAX, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = blockOf(page);
        CBlockFields fields(block);
        // The count is the first four bytes and the names follow in 64-byte fields, so the third
        // name starts at 4 + 64 * 2 = 132. The fields object writes into block itself, which is
        // what answerWith hands over below.
        fields.setInt32(0, c.count);
        // Names that fill their fields: each is read to its field's end and no further.
        for (int i = 0; i < 5; ++i)
            block.replace(4 + 64 * i, 64, QByteArray(64, static_cast<char>('A' + i)));
        QByteArray emitted;
        // The lambda copies the bytes, so the comparison does not depend on the page's buffer. It
        // holds a reference to emitted, which is why the connection is cut before the loop body
        // ends.
        const QMetaObject::Connection spy = QObject::connect(
            page, &CConfigPageBase::saveConfig, [&](int, char* data, int size) { emitted = QByteArray(data, size); });
        answerWith(page, kDdns, block);
        ASSERT_EQ(services->count(), c.items);
        // Neighbouring names use different letters and have no terminating zero, so reading one
        // byte too far would show up as a wrong letter.
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ(services->itemText(i), QString(64, QLatin1Char(static_cast<char>('A' + i))));
        EXPECT_EQ(services->currentIndex(), c.items > 0 ? 0 : -1);
        // With no service listed a save writes no entry.
        QTest::mouseClick(applyOf(m_network), Qt::LeftButton);
        QObject::disconnect(spy);
        // The save must return the block byte for byte, even with a count of -1 or INT_MAX: the
        // limited count serves the display and is not written back.
        EXPECT_EQ(emitted, block);
    }
}

TEST_F(EmailDdns, ASaveWritesTheShownServiceOnlyAndSwitchingDropsEdits)
{
    ASSERT_EQ(sim().Control(QStringLiteral("config random 20002 -1 4")), "ok");
    // The number of listed services comes from block 21001, their settings from block 20002, so
    // both have to be prepared.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 21001 -1 count 3")), "ok");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sim().Control(QStringLiteral("config put 20002 -1 entries.%1.enable 1").arg(i)), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20002 -1 entries.1.enable 0")), "ok");
    // Taken after the last change and before the page opens, as the reference for what the save
    // may not touch.
    const QJsonObject before = object(kDdns, -1);
    CNetDDNSConfig* page = openDdns();
    auto* services = child<QComboBox>(page, "comboBoxDDNSType");
    auto* domain = child<QLineEdit>(page, "lineEditDomain");
    auto* enable = child<QCheckBox>(page, "checkBoxEnable");
    ASSERT_EQ(services->count(), 3);
    EXPECT_EQ(services->currentIndex(), 0);
    EXPECT_EQ(domain->text(), before.value(QStringLiteral("entries.0.domain")).toString());

    // An edit dropped by picking another service and back.
    retypeText(domain, QStringLiteral("dropped.example"));
    services->setCurrentIndex(1);
    // Entry 1 was switched off above, so its fields are locked as soon as it is shown.
    EXPECT_FALSE(domain->isEnabled());
    EXPECT_EQ(domain->text(), before.value(QStringLiteral("entries.1.domain")).toString());
    services->setCurrentIndex(0);
    EXPECT_EQ(domain->text(), before.value(QStringLiteral("entries.0.domain")).toString());

    // Ticking a switched-off service opens its fields; the save changes that entry alone.
    services->setCurrentIndex(1);
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(domain->isEnabled());
    retypeText(domain, QStringLiteral("kept.example"));
    QTest::mouseClick(applyOf(m_network), Qt::LeftButton);
    ASSERT_TRUE(waitWrites(kDdns, 1));
    const QJsonObject now = object(kDdns, -1);
    // The keys are flat dotted names, so this loop covers every setting of every entry in the
    // block except the two that were edited.
    for (const QString& key : before.keys()) {
        if (key == QLatin1String("entries.1.domain") || key == QLatin1String("entries.1.enable"))
            continue;
        EXPECT_EQ(now.value(key), before.value(key)) << key.toStdString();
    }
    EXPECT_EQ(now.value(QStringLiteral("entries.1.domain")).toString(), QStringLiteral("kept.example"));
    EXPECT_EQ(now.value(QStringLiteral("entries.1.enable")).toInt(), 1);
    // The service list is never sent back.
    EXPECT_EQ(writes(kDdnsList), 0);
}
