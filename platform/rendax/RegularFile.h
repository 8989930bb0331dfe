// Opening a file the player reads as a recording: only a regular file (a link is followed to
// one). The open of a named pipe would wait for a writer that may never come, and a device such
// as /dev/zero reads without end; so the open does not wait, and the file checked is the
// descriptor opened, which then reads as usual.
#pragma once

#include "Rendax.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rendax {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// The file opened for reading with what fstat said of it, or null and why (a RendaxError).
inline FileHandle OpenRegularFile(const std::string& path, struct stat& info, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A socket cannot be opened at all.
        error = errno == ENXIO ? RENDAX_ERR_NOT_REGULAR_FILE : RENDAX_ERR_INVALID_ARGUMENT;
        return nullptr;
    }
    error = RENDAX_ERR_INVALID_ARGUMENT;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error = RENDAX_ERR_NOT_REGULAR_FILE;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    FileHandle file(flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "rb"));
    if (!file)
        ::close(fd);
    else
        error = RENDAX_OK;
    return file;
}

} // namespace rendax
