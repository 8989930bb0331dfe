/*
 * Runs CDownloadThread against HTTPS servers on the loopback address and checks which answers end
 * in a file and which in an error text. A test puts a canned reply into m_answer, runDownload()
 * starts the thread and blocks until it ends, and the test then reads the thread's result and
 * lists the stamp folder. Replies are composed from fields, or given raw where the test needs its
 * own headers or framing. A refused download has to leave a reason in the error text and nothing
 * in the folder, not even a partial file. The test for a fuller disk starts this program a second
 * time, because the preloaded library has to be there from process start.
 */
#include "CDownloadThread.h"
#include "FileSizeLimit.h"
#include "HostileFiles.h"
#include "CLoopbackHttpServer.h"
#include "TestApplication.h"
#include "TestTls.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace {

using Reply = CLoopbackHttpServer::Reply;

// Builds the 300000 bytes that serve as the installer. The content is the same on each call, so a
// test can build it again and compare it with what reached the disk.
std::string installerBytes()
{
    std::string bytes;
    // The values run 0, 138, 25 and so on and repeat after 251 bytes. A 64 KiB block is 25 bytes
    // longer than a multiple of 251, so a block that is lost or written twice shifts the pattern
    // and the comparison fails. The largest product, 299999 * 7919 = 2375692081, still fits a
    // 32-bit unsigned.
    for (unsigned i = 0; i < 300000; ++i)
        bytes.push_back(static_cast<char>((i * 7919u) % 251u));
    return bytes;
}

// Builds a response head by hand for answers whose exact headers matter. Each line in `headers`
// must bring its own CRLF, because the Connection line is appended directly behind it. The blank
// line at the end closes the head, so a body can simply be added to the result.
std::string rawHead(const std::string& statusLine, const std::string& headers)
{
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Connection: close\r\n\r\n";
}

// A 200 answer carrying `body` in chunks of 64 KiB, with no length announced.
std::string chunkedAnswer(const std::string& body)
{
    std::string raw = rawHead("200 OK", "Transfer-Encoding: chunked\r\n");
    // For the 300000 bytes of installerBytes() this gives four chunks of 65536 bytes, each
    // announced as "10000", and a last one of 37856 bytes, announced as "93e0". An empty body
    // skips the loop and leaves the end marker alone.
    for (size_t at = 0; at < body.size(); at += 65536) {
        const std::string piece = body.substr(at, 65536);
        char size[32];
        // Chunk sizes are hexadecimal without a prefix, hence %zx and not a decimal number.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        raw += size + piece + "\r\n";
    }
    // The chunk of size zero marks the regular end of the body. Without it the closing connection
    // would look like a transfer that was cut.
    return raw + "0\r\n\r\n";
}

// Holds what a download test needs: a TLS server whose answer the test chooses, the authority that
// signed its certificate, and a temporary folder for the result. The member order matters, since
// m_authority writes into m_certificates and m_server calls m_answer through `this`; members are
// destroyed in reverse, so the server goes before the function it calls.
class DownloadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(serveTls(m_server, m_authority, "server"));
        m_caFile = QString::fromStdString(m_authority.CaFile());
        // Downloads trust the server's own authority unless a test puts another file, or none,
        // into m_trustedFile before runDownload().
        m_trustedFile = m_caFile;
        ASSERT_TRUE(m_server.Start());
    }

    void TearDown() override { m_server.Stop(); }

    // Gives an address on m_server only. Tests that dial another server or use another scheme put
    // the address together themselves.
    QString url(const std::string& path) const
    {
        return QString::fromStdString("https://" + m_server.Address() + path);
    }

    // Runs one download to its end and returns the thread for inspection.
    void runDownload(CDownloadThread& thread, const QString& address, int stallTimeoutMs = 20000)
    {
        int finished = 0;
        // The direct connection runs the counter in the thread that emits the signal. A queued
        // call would need this thread's event loop, which stands still in wait() below, and the
        // count would stay 0. After wait() has returned the worker has ended, so the plain int can
        // be read without a lock.
        QObject::connect(
            &thread, &CDownloadThread::downloadFinished, &thread, [&] { ++finished; }, Qt::DirectConnection);
        thread.setStallTimeout(stallTimeoutMs);
        thread.setCaFile(m_trustedFile);
        thread.setDownloadInfo(address, m_folder.path() + QStringLiteral("/stamp/"));
        thread.start();
        // The 60 s are well above the default stall limit of 20 s, so a silent server ends the
        // download through its own limit first. A failed ASSERT here returns from this helper
        // only; the calling test goes on.
        ASSERT_TRUE(thread.wait(60000));
        // The end has to be reported exactly once, for a success as for a failure.
        EXPECT_EQ(finished, 1);
    }

    // Hidden files are listed too, so a leftover whose name starts with a dot is noticed. A folder
    // that was never created gives an empty list, which is why refusals can use this before
    // anything was written.
    QStringList filesInFolder() const
    {
        return QDir(m_folder.path() + QStringLiteral("/stamp")).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_certificates;
    CTestCertificates m_authority{m_certificates.path().toStdString(), "updates"};
    QString m_caFile;      // the authority of m_server's certificate
    // An empty string means that no file is named, which leaves the system's authorities.
    QString m_trustedFile; // what the download trusts
    // Called for each request to m_server, so it has to be set before a download that gets as far
    // as sending one.
    std::function<Reply(const CLoopbackHttpServer::Request&)> m_answer;
    CLoopbackHttpServer m_server{[this](const CLoopbackHttpServer::Request& request) { return m_answer(request); }};
};

TEST_F(DownloadFixture, WholeFileAnswersGiveTheSameVerifiedInstaller)
{
    const std::string body = installerBytes();
    const std::string total = std::to_string(body.size());
    struct Case {
        const char* name;
        Reply reply;
    };
    Reply full;
    full.contentType = "application/octet-stream";
    full.body = body;
    Reply range = full;
    range.status = 206;
    // The last position in Content-Range is inclusive: 300000 bytes are "bytes 0-299999/300000".
    range.headers["Content-Range"] = "bytes 0-" + std::to_string(body.size() - 1) + "/" + total;
    Reply chunked;
    chunked.raw = chunkedAnswer(body);
    Reply identity = full;
    // "identity" says that the body is not encoded, so this header must not lead to the refusal
    // that gzip or br gets in the test of the unusable bodies.
    identity.headers["Content-Encoding"] = "identity";
    const Case cases[] = {{"200", full},
                          {"206 from byte 0", range},
                          {"200 chunked", chunked},
                          {"200 said to be unencoded", identity}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda refers to the loop's case and is replaced in the next round. That holds
        // because runDownload() returns after the thread has ended.
        m_answer = [&](const CLoopbackHttpServer::Request&) { return c.reply; };
        CDownloadThread thread;
        runDownload(thread, url("/pub/setup.run"));
        ASSERT_TRUE(thread.succeeded()) << thread.errorText().toStdString();
        const QString path = thread.downloadedFile();
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("setup.run"));
        // The folder was handed over with a trailing slash, so both sides go through
        // absolutePath() before they are compared.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_folder.path() + QStringLiteral("/stamp")).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == QByteArray::fromStdString(body));
        // A .run file is executed by its owner, so it needs the execute bit. The test of the size
        // bound shows the other case, a .deb that must not have it.
        EXPECT_TRUE(file.permissions() & QFileDevice::ExeOwner);
        EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("setup.run")}); // no .part left
    }
    // The server has collected the requests of all the cases by now. "bytes=0-" asks for
    // everything from the first byte, which is why a 206 answer can be a whole installer too. A
    // missing header makes at() throw and fails the test.
    for (const auto& request : m_server.Requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.at("range"), "bytes=0-");
    }
}

// Each reply here is wrong in one way only, and its pattern in `reason` ties the failure to that
// cause. Without the pattern a download refused for some unrelated reason would pass as well.
TEST_F(DownloadFixture, AnswersThatAreNotTheWholeInstallerLeaveNoFile)
{
    const std::string body = installerBytes();
    const std::string total = std::to_string(body.size());
    struct Case {
        const char* name;
        Reply reply;
        int stallTimeoutMs;
        const char* reason; // pattern found in the error text the operator sees
    };
    Reply notFound;
    notFound.status = 404;
    notFound.contentType = "text/html";
    notFound.body = "<html><body>Not Found</body></html>";
    Reply redirect;
    redirect.status = 302;
    redirect.contentType = "text/html";
    redirect.headers["Location"] = "/elsewhere/setup.run";
    redirect.body = "<html>Moved</html>";
    Reply cut;
    // Announces 300000 bytes and sends the first 150000 before the connection closes.
    cut.raw = rawHead("200 OK", "Content-Length: " + total + "\r\n") + body.substr(0, body.size() / 2);
    Reply stall;
    stall.body = body;
    stall.delayMs = 60000; // answers long after the stall limit below
    Reply laterRange;
    laterRange.status = 206;
    laterRange.body = body.substr(5);
    // Range and body agree with each other, "bytes 5-299999/300000" with 299995 bytes sent, so
    // only the start position can give the refusal.
    laterRange.headers["Content-Range"] = "bytes 5-" + std::to_string(body.size() - 1) + "/" + total;
    Reply partOfRange;
    partOfRange.status = 206;
    partOfRange.body = body.substr(0, 1000);
    // Starts at byte 0 and is complete in itself, but covers 1000 of 300000 bytes. Looking at the
    // start alone would let it pass.
    partOfRange.headers["Content-Range"] = "bytes 0-999/" + total;
    Reply noLength;
    // With neither a Content-Length nor chunks the body ends where the connection closes, and a
    // whole file cannot be told from a cut one.
    noLength.raw = rawHead("200 OK", "Content-Type: application/octet-stream\r\n") + body;
    Reply empty;
    empty.contentType = "application/octet-stream";
    Reply serverError;
    serverError.status = 500;
    serverError.body = "oops";

    const Case cases[] = {
        {"404 error page", notFound, 20000, "404"},
        {"302 redirect body", redirect, 20000, "302"},
        {"cut body", cut, 20000, "closed|incomplete: 150000 of 300000"},
        {"stalled transfer", stall, 2000, "stalled"},
        {"206 not from byte 0", laterRange, 20000, "bytes 5-"},
        {"206 of a part only", partOfRange, 20000, "bytes 0-999/"},
        {"200 without size", noLength, 20000, "size"},
        {"500", serverError, 20000, "500"},
        {"200 with an empty body", empty, 20000, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_answer = [&](const CLoopbackHttpServer::Request&) { return c.reply; };
        CDownloadThread thread;
        // The stalled case brings its limit down to 2 s, so the test does not sit through the 20 s
        // that the others allow.
        runDownload(thread, url("/pub/setup.run"), c.stallTimeoutMs);
        EXPECT_FALSE(thread.succeeded());
        EXPECT_TRUE(thread.downloadedFile().isEmpty());
        // A cut body is noticed by Qt when the connection closes early, or else by
        // the size check, depending on when the close reaches the socket.
        EXPECT_TRUE(thread.errorText().contains(QRegularExpression(QString::fromLatin1(c.reason))))
            << thread.errorText().toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(QLatin1Char(',')).toStdString();
    }
}

// The bodies arrive complete here, and the headers alone decide. They are written raw because a
// repeated or malformed header has to reach the client exactly as it stands.
TEST_F(DownloadFixture, BodiesThatCannotBeCheckedAsTheInstallerAreRefused)
{
    struct Case {
        const char* name;
        const char* headers;
        const char* reason;
        // Ten bytes, matching the length of 10 that the headers name, so a size check cannot be
        // what refuses the download. The chunked case brings its own body, in which "a" is the
        // hexadecimal size 10.
        std::string body = "0123456789";
    };
    // A length named twice is refused even when both values agree, and "+10" is refused although a
    // lenient number parser would read it as 10. The encoding cases put the real encoding behind
    // "identity", in the same header and in a second one, so looking at the first value is not
    // enough. The capitals in "TEXT/Plain" show that the media type is compared without regard to
    // case.
    const Case cases[] = {
        {"two different lengths", "Content-Length: 10\r\nContent-Length: 102400\r\n", "more than once"},
        {"the same length twice", "Content-Length: 10\r\nContent-Length: 10\r\n", "more than once"},
        {"a list of lengths", "Content-Length: 10, 10\r\n", "more than once"},
        {"a length that is no number", "Content-Length: +10\r\n", "unreadable size"},
        {"gzip encoded", "Content-Encoding: gzip\r\nContent-Length: 10\r\n", "encoded"},
        {"encoded after identity", "Content-Encoding: identity, br\r\nContent-Length: 10\r\n", "encoded"},
        {"a second encoding header",
         "Content-Encoding: identity\r\nContent-Encoding: deflate\r\nContent-Length: 10\r\n", "encoded"},
        {"compressed inside the chunks", "Transfer-Encoding: gzip, chunked\r\n", "encoded",
         "a\r\n0123456789\r\n0\r\n\r\n"},
        {"an HTML page", "Content-Type: text/html\r\nContent-Length: 10\r\n", "text"},
        {"plain text in capitals", "Content-Type: TEXT/Plain; charset=utf-8\r\nContent-Length: 10\r\n", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply;
        reply.raw = rawHead("200 OK", c.headers) + c.body;
        m_answer = [&](const CLoopbackHttpServer::Request&) { return reply; };
        CDownloadThread thread;
        runDownload(thread, url("/pub/setup.run"));
        EXPECT_FALSE(thread.succeeded());
        EXPECT_TRUE(thread.downloadedFile().isEmpty());
        EXPECT_TRUE(thread.errorText().contains(QString::fromLatin1(c.reason))) << thread.errorText().toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(QLatin1Char(',')).toStdString();
    }
}

// An answer may name any size, or none: the download stops at its bound, before a workstation
// that records has its disk filled.
TEST_F(DownloadFixture, AnInstallerAboveTheBoundIsRefusedAndLeavesNoFile)
{
    const std::string body = installerBytes();
    Reply announced;
    announced.contentType = "application/octet-stream";
    announced.body = body;
    Reply unannounced;
    // No size is announced here, so the bound can be noticed only by counting the bytes as they
    // come.
    unannounced.raw = chunkedAnswer(body);
    for (const Reply& reply : {announced, unannounced}) {
        m_answer = [&](const CLoopbackHttpServer::Request&) { return reply; };
        CDownloadThread thread;
        // The bound of 100000 is a third of the 300000 bytes on offer, so both replies exceed it
        // clearly.
        thread.setMaxBytes(100000);
        runDownload(thread, url("/pub/setup.run"));
        EXPECT_FALSE(thread.succeeded());
        EXPECT_TRUE(thread.errorText().contains(QStringLiteral("larger than"))) << thread.errorText().toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(',').toStdString();
    }
    // At the bound exactly, it is taken; a package is kept readable, not runnable.
    m_answer = [&](const CLoopbackHttpServer::Request&) { return announced; };
    CDownloadThread thread;
    // The bound is inclusive: 300000 bytes pass a bound of 300000.
    thread.setMaxBytes(static_cast<qint64>(body.size()));
    runDownload(thread, url("/pub/orvane_2.0_amd64.deb"));
    ASSERT_TRUE(thread.succeeded()) << thread.errorText().toStdString();
    // Qt keeps permissions as one hexadecimal digit each for owner, user, group and others, so the
    // mask 0x7777 covers them all. The expected value is 0x6644, which is mode 0644 with the
    // owner's digit repeated for the current user.
    EXPECT_EQ(QFile(thread.downloadedFile()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// A disk that fills while the installer comes: the write fails, the operator reads why, and the
// partial file goes at once, though its last buffered bytes can no longer be written either.
TEST_F(DownloadFixture, AFileThatStopsGrowingFailsTheDownloadAndLeavesNoFile)
{
    const std::string body = installerBytes();
    struct Case {
        const char* name;
        size_t bodyBytes;
        int64_t roomBytes;
    };
    // With 2000 bytes against room for 1000, the whole body fits in the file's buffer and the
    // failure shows when it is flushed at the end. With 300000 against 100000, a write fails while
    // data is still arriving.
    const Case cases[] = {
        {"still in the write buffer at the end", 2000, 1000},
        {"during the transfer", body.size(), 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = body.substr(0, c.bodyBytes);
        m_answer = [&](const CLoopbackHttpServer::Request&) { return reply; };
        // Declared outside the block below, since its result is read after the limit object has
        // gone.
        CDownloadThread thread;
        {
            // The limit lives for this block only, so it covers the download and not the checks
            // that follow.
            const FileSizeLimit full(c.roomBytes);
            ASSERT_TRUE(full.Set());
            runDownload(thread, url("/pub/setup.run"));
        }
        EXPECT_FALSE(thread.succeeded());
        // The text names the partial file, not the final one, and ends in a colon and a space,
        // behind which the cause follows.
        EXPECT_TRUE(thread.errorText().contains(QStringLiteral("setup.run.part\" cannot be written: ")))
            << thread.errorText().toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(',').toStdString();
    }
}

// A workstation whose disk has 300 MB free, less than the 512 MB kept for the recordings: the
// installer is refused, and the operator reads what the disk has, not the "0 MB" left above the
// reserve. The disk is played by the space shim in a run of this program of its own (the test
// below), so the free space is the system's answer as the download asks for it.
TEST(DownloadOnAFullerDisk, NamesTheFreeSpaceAndTheReserve)
{
    // applicationFilePath() below needs an application object.
    testApplication();
    QTemporaryDir control;
    ASSERT_TRUE(control.isValid());
    const QString freeFile = control.path() + QStringLiteral("/free");
    QFile free(freeFile);
    // write() returns the number of bytes taken, and "300\n" has four. Closing the file afterwards
    // flushes it, so the second process finds the number on disk.
    ASSERT_TRUE(free.open(QIODevice::WriteOnly) && free.write("300\n") == 4);
    free.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_TEST_DISK_ROOT"), QStorageInfo(control.path()).rootPath());
    environment.insert(QStringLiteral("ORVANE_TEST_DISK_FREE_FILE"), freeFile);
    // The dynamic loader reads LD_PRELOAD when a program starts, so setting it in the running
    // process would have no effect on it. The value replaces any that was inherited.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORVANE_DISK_SPACE_SHIM));
    // A sanitized build's runtime must come first; the shim before it is harmless here.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess run;
    run.setProcessEnvironment(environment);
    // The output of the second run goes straight to this one's, so a failed expectation there can
    // be read here.
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    // The test is named DISABLED_ so that a normal run passes over it. It therefore needs the
    // extra flag, and the filter keeps the second process to this one test.
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=DownloadFixture.DISABLED_OnTheFullerDisk")});
    // Also false when the program could not be started, not only when the time runs out.
    ASSERT_TRUE(run.waitForFinished(120000));
    // An exit code means something only after a normal exit, so a crash is checked for separately.
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

// Only in the run above, under the shim.
TEST_F(DownloadFixture, DISABLED_OnTheFullerDisk)
{
    // Someone may run the disabled tests by hand. Without the variable the test stops here instead
    // of judging the real disk.
    ASSERT_TRUE(qEnvironmentVariableIsSet("ORVANE_TEST_DISK_FREE_FILE"));
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = installerBytes();
    m_answer = [&](const CLoopbackHttpServer::Request&) { return reply; };
    CDownloadThread thread;
    runDownload(thread, url("/pub/setup.run"));
    EXPECT_FALSE(thread.succeeded());
    const QString folder = QDir(m_folder.path() + QStringLiteral("/stamp")).absolutePath();
    // The whole sentence is compared, since the point is which numbers the operator reads: the 300
    // MB that are free and the 512 MB that are kept.
    EXPECT_EQ(thread.errorText().toStdString(),
              QStringLiteral("The disk of \"%1\" has 300 MB free and keeps 512 MB free for the recordings: too little "
                             "room for the installer.")
                  .arg(folder)
                  .toStdString());
    EXPECT_TRUE(filesInFolder().isEmpty());
}

// A server that sends a third of the installer in one burst and then goes silent: while the
// transfer waits, the operator's bar shows what has arrived, not what the burst's first moment
// had (Qt's own progress signal waits for more data before it tells again).
TEST_F(DownloadFixture, ProgressShowsEverythingABurstBroughtWhileTheTransferWaits)
{
    std::string body;
    for (int i = 0; i < 14; ++i)
        body += installerBytes(); // 4.2 MB
    // A third is 1400000 bytes, which the loop below splits into 21 pieces of 65536 and a last one
    // of 23744. The first piece waits 30 ms, the others follow without a pause.
    const size_t burst = body.size() / 3;
    Reply stallAfterBurst;
    stallAfterBurst.raw = rawHead(
        "200 OK", "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) + "\r\n");
    // The burst in pieces as a server writes them, just after the head.
    for (size_t at = 0; at < burst; at += 65536)
        stallAfterBurst.later.push_back({at == 0 ? 30 : 0, body.substr(at, std::min<size_t>(65536, burst - at))});
    stallAfterBurst.holdMs = 300000; // then silent until the server stops
    m_answer = [&](const CLoopbackHttpServer::Request&) { return stallAfterBurst; };

    CDownloadThread thread;
    const qint64 total = static_cast<qint64>(body.size());
    std::vector<qint64> percents;
    // Lives in the test's thread, so reports emitted by the download's thread are queued and
    // `percents` is touched by one thread only. It is declared after the vector and so destroyed
    // first, which ends the connection before the vector goes.
    QObject context;
    QObject::connect(&thread, &CDownloadThread::updateDownloadProgress, &context, [&](qint64 received, qint64 all) {
        EXPECT_EQ(all, total);
        percents.push_back(received * 100 / total);
    });
    // runDownload() cannot be used here: it blocks this thread, and the queued reports would not
    // be delivered. The limit of 240 s lies far beyond the 60 s wait below, so the silence does
    // not end the transfer as stalled before the test has looked.
    thread.setStallTimeout(240000);
    thread.setCaFile(m_trustedFile);
    thread.setDownloadInfo(url("/pub/setup.run"), m_folder.path() + QStringLiteral("/stamp/"));
    thread.start();
    // 1400000 * 100 / 4200000 is 33 after truncation, the same rounding as in the slot above.
    const qint64 arrived = static_cast<qint64>(burst) * 100 / total;
    EXPECT_TRUE(waitUntil([&] { return !percents.empty() && percents.back() == arrived; }, 60000))
        << (percents.empty() ? -1 : percents.back()) << "% shown of " << arrived << "%";
    // The server is still holding the connection, so the transfer has to be stopped from here. The
    // thread must have ended before its object is destroyed, because Qt aborts the program
    // otherwise.
    thread.stopDownload();
    ASSERT_TRUE(thread.wait(60000));
    // Each report is a new percent: a fast transfer does not flood the window.
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_GT(percents[i], percents[i - 1]) << i;
}

TEST_F(DownloadFixture, TransferThatNeverStallsEndsAtTheDeadline)
{
    Reply drip;
    drip.contentType = "application/octet-stream";
    drip.body = installerBytes();
    drip.dripMs = 100; // always a byte before the stall limit, never the end
    m_answer = [&](const CLoopbackHttpServer::Request&) { return drip; };
    CDownloadThread thread;
    // Data every 100 ms keeps the stall limit of 20 s from being reached, so the deadline of 1.5 s
    // is what ends this transfer.
    thread.setDeadline(1500);
    runDownload(thread, url("/pub/setup.run"));
    EXPECT_FALSE(thread.succeeded());
    EXPECT_TRUE(thread.errorText().contains(QStringLiteral("did not end within"))) << thread.errorText().toStdString();
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(DownloadFixture, PlainHttpIsRefusedBeforeAnyRequest)
{
    CLoopbackHttpServer plain([](const CLoopbackHttpServer::Request&) {
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = "#!/bin/sh\necho not from the real server\n";
        return reply;
    });
    ASSERT_TRUE(plain.Start());
    for (const char* scheme : {"http://", "HTTP://", "ftp://"}) {
        SCOPED_TRACE(scheme);
        CDownloadThread thread;
        runDownload(thread, QString::fromStdString(scheme + plain.Address() + "/pub/setup.run"));
        EXPECT_FALSE(thread.succeeded());
        EXPECT_TRUE(thread.errorText().contains(QStringLiteral("https://"))) << thread.errorText().toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty());
    }
    // Counted after all three schemes. An error text alone would not show that the address was
    // refused before it was dialled.
    EXPECT_EQ(plain.RequestCount(), 0);
}

TEST_F(DownloadFixture, ServerThatIsNotTrustedGetsNoRequest)
{
    m_answer = [&](const CLoopbackHttpServer::Request&) {
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = installerBytes();
        return reply;
    };
    // The trusted authority, but a certificate for another name than the one dialled.
    CLoopbackHttpServer otherName([this](const CLoopbackHttpServer::Request& request) { return m_answer(request); });
    // Signed by the authority that the download trusts, so only the name in the certificate can be
    // the reason for the refusal.
    ASSERT_TRUE(serveTls(otherName, m_authority, "other-name", "DNS:updates.example.test"));
    ASSERT_TRUE(otherName.Start());
    // A second authority, valid in itself, that signed none of the certificates used here.
    const CTestCertificates rogue(m_certificates.path().toStdString(), "rogue");
    ASSERT_TRUE(rogue.IsValid());
    const QString rogueAuthority = QString::fromStdString(rogue.CaFile());

    struct Case {
        const char* name;
        QString trusted;
        CLoopbackHttpServer* server;
        const char* reason;
    };
    // What the settings file may name instead of a certificate file: a pipe nobody writes, a
    // device that reads without end, a file far too large to be one (sparse: no disk used).
    const QString pipe = m_certificates.path() + QStringLiteral("/pipe.crt");
    // Opening a pipe for reading blocks until somebody writes, so the kind of file has to be
    // checked before it is opened in the ordinary way. A download that hangs here fails the wait
    // in runDownload().
    ASSERT_TRUE(MakeFifo(pipe));
    const QString zero = m_certificates.path() + QStringLiteral("/zero.crt");
    ASSERT_TRUE(LinkTo(zero, QStringLiteral("/dev/zero")));
    const QString huge = m_certificates.path() + QStringLiteral("/huge.crt");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(20LL * 1024 * 1024 * 1024));
    }
    // The first row names no file and so leaves the system's authorities, which do not know the
    // test's own. The three after it must be turned down as files. The certificate for another
    // name is tried with the right authority, so that only the name differs.
    const Case cases[] = {
        {"only the system's authorities", QString(), &m_server, "not trusted"},
        {"a named pipe", pipe, &m_server, "not a regular file"},
        {"a link to a device", zero, &m_server, "not a regular file"},
        {"a 20 GB file", huge, &m_server, "larger than"},
        {"another authority's file", rogueAuthority, &m_server, "not trusted"},
        {"certificate for another name", m_caFile, &otherName, "not trusted"},
        {"missing authority file", m_certificates.path() + QStringLiteral("/missing.crt"), &m_server, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_trustedFile = c.trusted;
        CDownloadThread thread;
        runDownload(thread, QString::fromStdString("https://" + c.server->Address() + "/pub/setup.run"));
        EXPECT_FALSE(thread.succeeded());
        EXPECT_TRUE(thread.errorText().contains(QString::fromLatin1(c.reason))) << thread.errorText().toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty());
    }
    // The counts cover all the rows: a refusal that came after the request had been sent would
    // show up here.
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_EQ(otherName.RequestCount(), 0);
}

TEST_F(DownloadFixture, RefusedConnectionFails)
{
    CLoopbackHttpServer closed([](const CLoopbackHttpServer::Request&) { return Reply{}; });
    ASSERT_TRUE(closed.Start());
    const std::string address = closed.Address();
    // Starting and stopping a server gives an address on which nobody listens any more, without
    // guessing at a free port.
    closed.Stop();
    CDownloadThread thread;
    runDownload(thread, QString::fromStdString("https://" + address + "/setup.run"));
    EXPECT_FALSE(thread.succeeded());
    // The wording of a refused connection is not fixed by this test; there just has to be one.
    EXPECT_FALSE(thread.errorText().isEmpty());
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(DownloadFixture, FileIsNamedAfterTheLastPathComponentOnly)
{
    Reply reply;
    reply.body = "installer";
    m_answer = [&](const CLoopbackHttpServer::Request&) { return reply; };
    struct Case {
        const char* path;
        const char* expectedName;
    };
    // The slash and the dots in the query must not count as part of the path. A path that ends in
    // a slash has no last component, and "%2E%2E" decodes to "..", so both fall back to
    // "installer".
    const Case cases[] = {
        {"/pub/setup-2.run?token=a/b&x=..#frag", "setup-2.run"},
        {"/pub/", "installer"},
        {"/pub/%2E%2E", "installer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CDownloadThread thread;
        runDownload(thread, url(c.path));
        ASSERT_TRUE(thread.succeeded()) << thread.errorText().toStdString();
        EXPECT_EQ(QFileInfo(thread.downloadedFile()).fileName(), QString::fromLatin1(c.expectedName));
        EXPECT_EQ(QFileInfo(thread.downloadedFile()).absolutePath(),
                  QDir(m_folder.path() + QStringLiteral("/stamp")).absolutePath());
    }
}

TEST(DownloadFileName, IsOneHarmlessPathComponent)
{
    struct Case {
        const char* url;
        const char* expected;
    };
    // Characters outside the accepted set become one underscore each: "$(reboot) `id`.deb" turns
    // into "__reboot___id_.deb". The count goes by characters, not bytes, so the two bytes of
    // "%C3%BC" give a single underscore. Names that start with a dash, which a command would take
    // for an option, or with a dot are dropped whole for "installer".
    const Case cases[] = {
        {"http://host/a/setup.run", "setup.run"},
        {"http://host/a/my%20setup.run", "my_setup.run"},
        {"http://host/a/setup.run?name=other.run#x", "setup.run"},
        {"http://host/a/", "installer"},
        {"http://host/", "installer"},
        {"http://host", "installer"},
        {"http://host/a/..", "installer"},
        {"http://host/a/%2E%2E", "installer"},
        {"http://host/a/..%2F..%2Fetc%2Fpasswd", "passwd"}, // an encoded slash still splits the path
        {"http://host/a/b%5C..%5Cc", "installer"},
        {"http://host/a/b%00c", "b_c"},
        {"http://host/a/b%0Ac", "b_c"},
        // Shown inside a command the operator pastes into a shell: nothing of the name may
        // end the quoting, start a command or expand.
        {"http://host/a/x';reboot;'.deb", "x__reboot__.deb"},
        {"http://host/a/%24(reboot)%20%60id%60.deb", "__reboot___id_.deb"},
        {"http://host/a/orvane_2.1-1~b1+x_amd64.deb", "orvane_2.1-1~b1+x_amd64.deb"},
        {"http://host/a/%C3%BC.deb", "_.deb"},
        {"http://host/a/-rf.deb", "installer"},
        {"http://host/a/.profile", "installer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QString name = CDownloadThread::safeFileName(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(name, QString::fromUtf8(c.expected));
    }
}

} // namespace
