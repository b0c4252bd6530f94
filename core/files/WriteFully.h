#pragma once
#include <cerrno>
#include <cstddef>

#include <sys/types.h>
#include <unistd.h>

// Writes all of size bytes to fd, at offset when it is not -1, going on after
// interruptions and short writes. 0, or the error (ENOSPC when the system
// takes no more). No Qt: the command-line tool's fast path uses it too.
inline int WriteFully(int fd, const char* data, std::size_t size, off_t offset = -1) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = offset < 0 ? ::write(fd, data + done, size - done)
                                     : ::pwrite(fd, data + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += std::size_t(n);
    }
    return 0;
}
