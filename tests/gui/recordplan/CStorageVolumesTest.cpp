// Which mounted file systems the drive pages offer for recordings: each disk once, where it is
// mounted whole; no bind mount of a disk's folder, no pseudo file system, no namespace file.
#include "recordplan/CStorageVolumes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(StorageVolumes, EachDiskIsOfferedOnceWhereItIsMountedWhole)
{
    // As a desktop with a second disk, a container's bind mounts and ip's namespace folder shows it.
    const QByteArray mountInfo = "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                 "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
                                 "24 22 0:5 / /dev rw,nosuid - devtmpfs udev rw\n"
                                 "25 22 0:23 / /run rw,nosuid - tmpfs tmpfs rw\n"
                                 "26 22 8:17 / /media/rec\\040disk rw,relatime shared:7 - xfs /dev/sdb1 rw\n"
                                 "27 22 254:0 /var/lib/docker /var/lib/docker rw,relatime - ext4 /dev/vda rw\n"
                                 "28 22 8:17 /night /srv/night rw,relatime - xfs /dev/sdb1 rw\n"
                                 "29 25 0:23 /netns /run/netns rw,nosuid shared:5 - tmpfs tmpfs rw\n"
                                 "30 29 0:4 net:[4026532] /run/netns/test rw - nsfs nsfs rw\n"
                                 "31 22 254:0 / /mnt/again rw,relatime - ext4 /dev/vda rw\n"
                                 "32 22 7:0 / /snap/core/1 ro,nodev - squashfs /dev/loop0 ro\n"
                                 "33 22 8:33 / /mnt/usb rw - vfat /dev/sdc1 rw\n"
                                 "broken line\n"
                                 "34 22 8:49 / /mnt/cut rw - ext4\n";
    EXPECT_EQ(CStorageVolumes::diskMountPoints(mountInfo), (QStringList{"/", "/media/rec disk", "/mnt/usb"}));
}

// An operator who is not root (as every operator is) still has the system volume offered: the
// recordings go to a folder of the program's own there, which the operator may write, though
// "/" itself is not.
TEST(StorageVolumes, TheSystemVolumeIsOfferedToAnOperatorWhoMayNotWriteTheRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "takes another user's identity, which only root can";
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    if (!CStorageVolumes::diskMountPoints(table.readAll()).contains(QStringLiteral("/")))
        GTEST_SKIP() << "the root of this machine is no disk of its own (a container's)";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t kOperator = 4245;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOperator) != 0 || ::setuid(kOperator) != 0)
            ::_exit(2);
        const QList<CStorageVolume> offered = CStorageVolumes::list();
        const bool system =
            std::any_of(offered.begin(), offered.end(), [](const CStorageVolume& volume) { return volume.system; });
        ::_exit(system ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the system volume was not offered; 2: the identity was not taken";
}
