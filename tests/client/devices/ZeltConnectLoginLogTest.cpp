// The login log of the maker's connection: owner-only, and rotated before it grows without end.
#include "devices/CZeltConnect.h"

#include "CTempBaseFolder.h"
#include "FileMode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

TEST(ZeltConnectLoginLog, IsOwnerOnlyAndRotatedOnceFull)
{
    CTempBaseFolder base;
    ASSERT_TRUE(base.IsValid());
    const QString path = CZeltConnect::LoginLogPath();
    ASSERT_TRUE(path.startsWith(base.Path()));

    // A log that an older build left world-readable and nearly full.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(CZeltConnect::kLoginLogMaxBytes - 10, 'x'));
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    CZeltConnect::WriteLoginLog(QStringLiteral("ip=10.1.1.1,port=34567, login failed"));

    const QString older = path + QStringLiteral(".1");
    EXPECT_EQ(QFileInfo(older).size(), CZeltConnect::kLoginLogMaxBytes - 10);
    QFile current(path);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), QByteArray("ip=10.1.1.1,port=34567, login failed"));
    EXPECT_EQ(FileMode(path), 0600);

    // A second rotation replaces the older file; the disk never holds more than two.
    {
        QFile full(path);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Append));
        full.write(QByteArray(CZeltConnect::kLoginLogMaxBytes, 'y'));
    }
    CZeltConnect::WriteLoginLog(QStringLiteral("next"));
    EXPECT_GT(QFileInfo(older).size(), CZeltConnect::kLoginLogMaxBytes);
    EXPECT_EQ(QFileInfo(path).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".2")));
}
