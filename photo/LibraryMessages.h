#pragma once
// What the libraries say while a photo is decoded, kept from the terminal:
// the first thing said is a reason for the program's own message when the
// photo cannot be read, and the rest is dropped.
#include <QString>

// While one lives, what is said on its thread is kept in it: Qt's messages
// (its image plugins', libpng's warnings and libjpeg's among them), caught
// by Qt's message handler, and what the readers' own hooks hear (libtiff's
// handlers, LibRaw's data errors). One made inside another leaves the
// keeping to the outer one.
class LibraryMessages {
public:
    LibraryMessages();
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    // Keeps a message in this thread's LibraryMessages; nothing without one.
    static void Keep(const QString& text);
    // What libraries print to the standard error themselves, having no hook
    // for it (libpng's errors through Qt's reader, libjxl, dav1d), goes into
    // this thread's LibraryMessages from now on to its end: the standard
    // error is taken from the process for that while, and other threads' Qt
    // messages go on to the real one. Nothing without one.
    static void TakeStandardError();
    // The first message this thread's LibraryMessages holds, on one line;
    // empty when no library spoke, or without one.
    static QString First();

private:
    void Hold(const QString& text);
    // Holds the first line printed on the taken standard error so far.
    void HoldTaken();
    LibraryMessages* outer_;
    QString first_;
    long long takenFrom_ = -1;  // where this one's part of the taken standard error starts
};
