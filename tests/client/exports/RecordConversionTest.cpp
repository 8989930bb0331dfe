// The conversion of a raw recording to AVI, as the Backup page asks for it, with a source that
// is no recording file: a named pipe nobody writes, a device that reads without end, a folder, a
// socket. Each is refused at once with its own result, and the target folder stays empty.

#include "BoundedCall.h"
#include "HostileFiles.h"

#include "api/PelkClient.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// `path` becomes a socket that listens; the descriptor, -1 when it cannot be made.
int MakeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TEST(RecordConversion, ASourceThatIsNoRegularFileIsRefusedAtOnceAndLeavesNoTarget)
{
    QTemporaryDir sources;
    QTemporaryDir out;
    ASSERT_TRUE(sources.isValid() && out.isValid());
    const QString fifo = sources.filePath(QStringLiteral("rec.h264"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString zero = sources.filePath(QStringLiteral("zero.h264"));
    ASSERT_TRUE(LinkTo(zero, QStringLiteral("/dev/zero")));
    const QString toFifo = sources.filePath(QStringLiteral("linked.h264"));
    ASSERT_TRUE(LinkTo(toFifo, fifo));
    const QString folder = sources.filePath(QStringLiteral("folder.h264"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socket = sources.filePath(QStringLiteral("socket.h264"));
    const int listening = MakeSocket(socket);
    ASSERT_GE(listening, 0);

    struct Case {
        const char* what;
        QString source;
    } cases[] = {
        {"a named pipe nobody writes", fifo},
        {"a link to a device that reads without end", zero},
        {"a link to a named pipe", toFifo},
        {"a folder", folder},
        {"a socket", socket},
    };
    for (const Case& c : cases) {
        const QString source = c.source;
        const QString target = out.filePath(QStringLiteral("clip.avi"));
        const std::optional<int> result =
            BoundedCall<int>([source, target] { return Pelk_Client_ChangedRecordFormatFromH264ToAVI(source, target); });
        ASSERT_TRUE(result.has_value()) << c.what << ": the conversion never returned";
        EXPECT_EQ(*result, PELK_ERR_NOT_REGULAR_FILE) << c.what;
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << c.what;
    }
    EXPECT_TRUE(IsFifo(fifo));
    ::close(listening);
}
