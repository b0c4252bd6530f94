/*
 * Gathers the first thing a library says on a decoding thread, from Qt's message handler and from
 * the standard error pointed at an in-memory file. The static methods reach the thread's outermost
 * object through a thread-local pointer. The redirection belongs to the whole process: it is
 * counted under a mutex and undone when its last taker is destroyed. TakeStandardError has to run
 * before the library prints, and First before the object goes.
 */
#include "LibraryMessages.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include <QtGlobal>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

thread_local LibraryMessages* current = nullptr;

// Qt has one message handler a process; the one it had before ours, for the
// messages of threads that decode nothing. Set once, with ours.
QtMessageHandler previousHandler = nullptr;
std::once_flag handlerInstalled;

// The standard error while it is taken: the real one kept aside, the file
// that stands in for it, and how many LibraryMessages take it.
std::mutex takenMutex;
int takenCount = 0, realError = -1, standIn = -1;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Keep locks takenMutex itself by way of HoldTaken, so this branch has to come before the lock
    // below: the mutex is not recursive.
    if (current && type != QtFatalMsg) {
        LibraryMessages::Keep(text);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(takenMutex);
        if (takenCount > 0 && type != QtFatalMsg) {
            const std::string line = qFormatLogMessage(type, context, text).toLocal8Bit().toStdString() + "\n";
            [[maybe_unused]] const ssize_t n = ::write(realError, line.data(), line.size());
            return;
        }
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

}  // namespace

LibraryMessages::LibraryMessages() : outer_(current) {
    std::call_once(handlerInstalled, [] { previousHandler = qInstallMessageHandler(Handle); });
    if (!outer_)
        current = this;
}

LibraryMessages::~LibraryMessages() {
    if (current != this)
        return;
    current = nullptr;
    if (takenFrom_ < 0)
        return;
    std::fflush(stderr);
    const std::lock_guard<std::mutex> lock(takenMutex);
    if (--takenCount == 0) {
        ::dup2(realError, STDERR_FILENO);
        ::close(realError);
        ::close(standIn);
        realError = standIn = -1;
    }
}

void LibraryMessages::Hold(const QString& text) {
    if (first_.isEmpty())
        first_ = text.simplified();
}

void LibraryMessages::Keep(const QString& text) {
    if (!current)
        return;
    current->HoldTaken();  // what was printed before it came first
    current->Hold(text);
}

void LibraryMessages::TakeStandardError() {
    LibraryMessages* self = current;
    if (!self || self->takenFrom_ >= 0)
        return;
    std::fflush(stderr);
    const std::lock_guard<std::mutex> lock(takenMutex);
    if (takenCount == 0) {
        const int file = ::memfd_create("kelvaro-library-messages", MFD_CLOEXEC);
        const int real = file < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (real < 0 || ::dup2(file, STDERR_FILENO) < 0) {
            if (file >= 0)
                ::close(file);
            if (real >= 0)
                ::close(real);
            // Nothing is counted and takenFrom_ stays -1, so the destructor has nothing to
            // restore.
            return;
        }
        standIn = file, realError = real;
    }
    ++takenCount;
    // Both descriptors share one file offset, so this is where the next print lands: with 120
    // bytes already there, this one's part starts at 120.
    self->takenFrom_ = ::lseek(standIn, 0, SEEK_CUR);
}

void LibraryMessages::HoldTaken() {
    if (takenFrom_ < 0 || !first_.isEmpty())
        return;
    std::fflush(stderr);
    const std::lock_guard<std::mutex> lock(takenMutex);
    const long long end = ::lseek(standIn, 0, SEEK_CUR);
    std::string said(std::size_t(std::max(0LL, std::min(end - takenFrom_, 4096LL))), '\0');
    // pread leaves the shared offset alone, so later prints still append; an end of 300 and a
    // start of 120 read 180 bytes, and 4096 is the most.
    const ssize_t n = ::pread(standIn, said.data(), said.size(), takenFrom_);
    said.resize(std::size_t(std::max<ssize_t>(n, 0)));
    if (!said.empty())
        Hold(QString::fromLocal8Bit(said.substr(0, said.find('\n'))));
}

QString LibraryMessages::First() {
    LibraryMessages* self = current;
    if (!self)
        return QString();
    self->HoldTaken();
    return self->first_;
}
