/*
 * Decodes a photo and its shown colours inside RunWhileTelling, whose lambda fills the caller's
 * variables by reference, so it must finish before Decode returns.
 */
#include "ProgramContext.h"

#include "HistoryFile.h"
#include "PhotoLoader.h"
#include "Threads.h"

ProgramContext::ProgramContext(Dialogs& d) : dialogs(d), CanWrite(PathIsWritable) {}

ProgramContext::~ProgramContext() = default;

Photo ProgramContext::Decode(const QString& path, QImage& shown) const {
    Photo photo;
    RunWhileTelling([&] {
        if (Decoding)
            Decoding(path);
        photo = DecodePhoto(path);
        shown = ShownColours(photo);
    });
    return photo;
}
