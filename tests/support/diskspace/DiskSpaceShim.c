// Preloaded into a program under test (LD_PRELOAD) to play a record disk whose free space the
// test decides: statvfs of ORVANE_TEST_DISK_ROOT, or of anything under it, answers with the
// free MiB written in the file ORVANE_TEST_DISK_FREE_FILE, read again at every call, so the
// test fills and empties the disk while the program runs. Every other path, or a missing or
// unreadable file, gets the system's answer. It lets a test fill a disk by gigabytes that are
// never written, in a program of its own, where no seam of the library reaches. With
// ORVANE_TEST_DISK_FILLS set to 1 the disk is full as a real one is: while the file says 0 MiB,
// a write into a file under the root fails with ENOSPC.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <unistd.h>

// 1 TiB in blocks of 1 MiB.
enum { kBlock = 1 << 20, kBlocks = 1 << 20 };

static int faked(const char* path, unsigned long long* freeMb)
{
    const char* root = getenv("ORVANE_TEST_DISK_ROOT");
    const char* file = getenv("ORVANE_TEST_DISK_FREE_FILE");
    if (!path || !root || !file || !*root)
        return 0;
    const size_t length = strlen(root);
    if (strncmp(path, root, length) != 0 || (path[length] != '\0' && path[length] != '/'))
        return 0;
    FILE* in = fopen(file, "r");
    if (!in)
        return 0;
    const int read = fscanf(in, "%llu", freeMb);
    fclose(in);
    return read == 1 && *freeMb <= kBlocks;
}

#define FILL(out, freeMb)                                                                                              \
    do {                                                                                                               \
        memset((out), 0, sizeof *(out));                                                                               \
        (out)->f_bsize = kBlock;                                                                                       \
        (out)->f_frsize = kBlock;                                                                                      \
        (out)->f_blocks = kBlocks;                                                                                     \
        (out)->f_bfree = (freeMb);                                                                                     \
        (out)->f_bavail = (freeMb);                                                                                    \
        (out)->f_files = 1000000;                                                                                      \
        (out)->f_ffree = 1000000;                                                                                      \
        (out)->f_favail = 1000000;                                                                                     \
        (out)->f_namemax = 255;                                                                                        \
    } while (0)

int statvfs(const char* path, struct statvfs* out)
{
    unsigned long long freeMb = 0;
    // Null is left to the real call: the C library declares both arguments non-null, so a check
    // here would be folded away anyway.
    if (faked(path, &freeMb)) {
        FILL(out, freeMb);
        return 0;
    }
    int (*system)(const char*, struct statvfs*) = (int (*)(const char*, struct statvfs*))dlsym(RTLD_NEXT, "statvfs");
    return system ? system(path, out) : -1;
}

int statvfs64(const char* path, struct statvfs64* out)
{
    unsigned long long freeMb = 0;
    // Null is left to the real call: the C library declares both arguments non-null, so a check
    // here would be folded away anyway.
    if (faked(path, &freeMb)) {
        FILL(out, freeMb);
        return 0;
    }
    int (*system)(const char*, struct statvfs64*) =
        (int (*)(const char*, struct statvfs64*))dlsym(RTLD_NEXT, "statvfs64");
    return system ? system(path, out) : -1;
}

// Whether a write into `fd` finds the disk full.
static int refused(int fd)
{
    const char* fills = getenv("ORVANE_TEST_DISK_FILLS");
    if (!fills || strcmp(fills, "1") != 0)
        return 0;
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    unsigned long long freeMb = 0;
    return faked(path, &freeMb) && freeMb == 0;
}

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*system)(int, const void*, size_t);
    if (!system)
        system = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (size > 0 && refused(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return system ? system(fd, data, size) : -1;
}
