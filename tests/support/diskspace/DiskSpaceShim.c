// Preloaded into a program under test (LD_PRELOAD) to play a record disk whose free space the
// test decides: statvfs of ORVANE_TEST_DISK_ROOT, or of anything under it, answers with the
// free MiB written in the file ORVANE_TEST_DISK_FREE_FILE, read again at every call, so the
// test fills and empties the disk while the program runs. Every other path, or a missing or
// unreadable file, gets the system's answer. It lets a test fill a disk by gigabytes that are
// never written, in a program of its own, where no seam of the library reaches. With
// ORVANE_TEST_DISK_FILLS set to 1 the disk is full as a real one is: while the file says 0 MiB,
// a write into a file under the root fails with ENOSPC. With ORVANE_TEST_DISK_BROKEN_FILE naming
// a file the disk is broken while that file exists, as one that fails or is remounted read-only
// after errors: files are still made and opened, but a write into one under the root fails with
// EIO, whatever room it says it has. Both reach the C library's own writes (write, and pwrite
// at an offset) and the buffered ones (fwrite), whose system calls no preload sees.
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

static int underRoot(const char* path)
{
    const char* root = getenv("ORVANE_TEST_DISK_ROOT");
    if (!path || !root || !*root)
        return 0;
    const size_t length = strlen(root);
    return strncmp(path, root, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

static int faked(const char* path, unsigned long long* freeMb)
{
    const char* file = getenv("ORVANE_TEST_DISK_FREE_FILE");
    if (!file || !underRoot(path))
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

// The errno a write into `fd` fails with: ENOSPC on a full disk, EIO on a broken one; 0 when
// it goes through.
static int refusal(int fd)
{
    const char* fills = getenv("ORVANE_TEST_DISK_FILLS");
    const char* broken = getenv("ORVANE_TEST_DISK_BROKEN_FILE");
    const int mayFill = fills && strcmp(fills, "1") == 0;
    const int mayBreak = broken && *broken;
    if (fd < 0 || (!mayFill && !mayBreak))
        return 0;
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    if (!underRoot(path))
        return 0;
    if (mayBreak && access(broken, F_OK) == 0)
        return EIO;
    unsigned long long freeMb = 0;
    return mayFill && faked(path, &freeMb) && freeMb == 0 ? ENOSPC : 0;
}

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*system)(int, const void*, size_t);
    if (!system)
        system = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const int error = size > 0 ? refusal(fd) : 0;
    if (error) {
        errno = error;
        return -1;
    }
    return system ? system(fd, data, size) : -1;
}

// SQLite writes its files at given offsets.
ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static ssize_t (*system)(int, const void*, size_t, off64_t);
    if (!system)
        system = (ssize_t(*)(int, const void*, size_t, off64_t))dlsym(RTLD_NEXT, "pwrite64");
    const int error = size > 0 ? refusal(fd) : 0;
    if (error) {
        errno = error;
        return -1;
    }
    return system ? system(fd, data, size, offset) : -1;
}

// The name a program built without large-file offsets calls; the same call underneath.
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    return pwrite64(fd, data, size, offset);
}

// Refused before anything is buffered, so that nothing of it reaches the file later.
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    static size_t (*system)(const void*, size_t, size_t, FILE*);
    if (!system)
        system = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
    const int error = size > 0 && count > 0 && stream ? refusal(fileno(stream)) : 0;
    if (error) {
        errno = error;
        return 0;
    }
    return system ? system(data, size, count, stream) : 0;
}
