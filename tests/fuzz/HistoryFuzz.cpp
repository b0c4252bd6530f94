// libFuzzer target for the history file reader: whatever the bytes, reading
// must not crash or hang, and what it reads must be written back in a form
// that reads the same, every entry with its own bytes.
#include <cstdint>
#include <cstdlib>

#include "HistoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const HistoryList read = DecodeHistory(bytes);
    const QByteArray written = EncodeHistory(read);
    const HistoryList again = DecodeHistory(written);
    if (again.Entries() != read.Entries() || again.Encoding() != read.Encoding())
        std::abort();
    // Written once more, the bytes are stable.
    if (EncodeHistory(again) != written || EncodeHistory(again.Entries(), again.Encoding()) != written)
        std::abort();
    return 0;
}
