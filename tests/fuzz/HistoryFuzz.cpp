// libFuzzer target for the history file reader: whatever the bytes, reading
// must not crash or hang, and what it reads must be written back in a form
// that reads the same, every entry with its own bytes.
#include <cstdint>
#include <cstdlib>

#include "HistoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const HistoryText read = DecodeHistory(bytes);
    const QByteArray written = EncodeHistory(read);
    const HistoryText again = DecodeHistory(written);
    if (again.entries != read.entries || again.encoding != read.encoding)
        std::abort();
    // Written once more, the bytes are stable.
    if (EncodeHistory(again) != written || EncodeHistory(again.entries, again.encoding) != written)
        std::abort();
    return 0;
}
