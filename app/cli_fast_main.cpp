// kelvaro-cli. Its most common question, the grid of a JPEG in RGB, is answered
// here without Qt: loading Qt's libraries alone takes a quarter of a
// 20-megapixel photo's decoding. Everything else, and any JPEG this path
// does not decode, goes to kelvaro-cli-full with the same arguments, which
// also says what is wrong with a file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CliTable.h"
#include "GridCsv.h"
#include "JpegCount.h"
#include "PhotoLimits.h"
#include "WriteFully.h"

namespace {

constexpr const char* Grid = "grid";
constexpr const char* Resolution = "--resolution";
constexpr const char* Space = "--space";
static_assert(CliCommandTakes(Grid, Resolution) && CliCommandTakes(Grid, Space) &&
              FindCliCommand(Grid)->photos == 1);

// "grid PHOTO", with "--resolution N" and "--space rgb" (or "=N", "=rgb")
// anywhere after grid, each at most once: N in plain digits, 10 to 100.
// Anything else is the full tool's to judge.
bool IsPlainGrid(int argc, char** argv, const char*& photo, int& resolution) {
    if (argc < 3 || std::strcmp(argv[1], Grid) != 0)
        return false;
    photo = nullptr;
    resolution = 50;
    bool resolutionSeen = false, spaceSeen = false;
    auto valueOf = [&](int& i, const char* option, const char*& value) {
        const std::size_t length = std::strlen(option);
        if (std::strcmp(argv[i], option) == 0 && i + 1 < argc)
            value = argv[++i];
        else if (std::strncmp(argv[i], option, length) == 0 && argv[i][length] == '=')
            value = argv[i] + length + 1;
        return value != nullptr;
    };
    for (int i = 2; i < argc; ++i) {
        const char* value = nullptr;
        if (valueOf(i, Resolution, value)) {
            if (resolutionSeen || !*value || std::strspn(value, "0123456789") != std::strlen(value) ||
                std::strlen(value) > 3)
                return false;
            resolution = std::atoi(value);
            resolutionSeen = true;
            if (resolution < 10 || resolution > 100)
                return false;
        } else if (valueOf(i, Space, value)) {
            if (spaceSeen || std::strcmp(value, "rgb") != 0)
                return false;
            spaceSeen = true;
        } else if (argv[i][0] == '-' || photo) {
            return false;
        } else {
            photo = argv[i];
        }
    }
    return photo != nullptr;
}

// The whole file, when it is a regular file that starts as a JPEG does; a
// pipe or a device, a file larger than any photo (unread) and one there is
// no memory for are left to the full tool, which says what they are.
std::unique_ptr<HugePageBuffer> ReadJpeg(const char* path, std::size_t& size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_size < 4 ||
        std::uint64_t(s.st_size) > MaxPhotoFileBytes) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<HugePageBuffer> buffer;
    try {
        buffer = std::make_unique<HugePageBuffer>(std::size_t(s.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return nullptr;
    }
    std::size_t done = 0;
    while (done < std::size_t(s.st_size)) {
        const ssize_t n = ::read(fd, buffer->data + done, std::size_t(s.st_size) - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    size = done;
    if (done < 4 || buffer->data[0] != 0xFF || buffer->data[1] != 0xD8)
        return nullptr;
    return buffer;
}

[[noreturn]] void RunFullTool(char** argv) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = ".";
    if (length > 0) {
        self[length] = '\0';
        folder = self;
        folder.erase(folder.find_last_of('/'));
    }
    // Beside it in the build; in PREFIX/libexec/kelvaro once installed.
    for (const std::string& full : {folder + "/kelvaro-cli-full", folder + "/../libexec/kelvaro/kelvaro-cli-full"})
        if (::access(full.c_str(), X_OK) == 0) {
            ::execv(full.c_str(), argv);
            std::fprintf(stderr, "kelvaro-cli: cannot run %s: %s\n", full.c_str(), std::strerror(errno));
            std::_Exit(1);
        }
    std::fprintf(stderr, "kelvaro-cli: kelvaro-cli-full is missing beside %s\n", folder.c_str());
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const char* photo = nullptr;
    int resolution = 50;
    if (IsPlainGrid(argc, argv, photo, resolution)) {
        std::size_t size = 0;
        CellCounts counts;
        std::string error;
        std::unique_ptr<HugePageBuffer> file = ReadJpeg(photo, size);
        if (file && JpegLooksComplete(file->data, size) && CountJpeg(file->data, size, resolution, counts, error)) {
            file.reset();
            const auto toStdout = [](const char* text, std::size_t bytes) {
                errno = WriteFully(STDOUT_FILENO, text, bytes);
                return errno == 0;
            };
            if (!WriteGridCsv(counts, resolution, toStdout)) {
                std::fprintf(stderr, "kelvaro-cli: the output could not be written (%s).\n", std::strerror(errno));
                return 1;
            }
            return 0;
        }
    }
    RunFullTool(argv);
}
