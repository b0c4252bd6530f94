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
    // A list without a mark whose first entry begins as one does is written
    // with UTF-8's: the same entries, a mark more.
    const bool marked = read.Encoding() == HistoryEncoding::SystemDefault &&
                        again.Encoding() == HistoryEncoding::Utf8WithMark;
    if (again.Entries() != read.Entries() || (again.Encoding() != read.Encoding() && !marked))
        std::abort();
    // Written once more, the bytes are stable.
    if (EncodeHistory(again) != written || EncodeHistory(again.Entries(), again.Encoding()) != written)
        std::abort();
    return 0;
}
