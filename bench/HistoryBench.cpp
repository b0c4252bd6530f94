// The history's cost at start: the program started with a photo handed
// over (it enters the history, which is saved) beside a history.log of about
// 100 MB, against the same start beside a history of one line. Each start is
// a process of its own, run in turn with the other: the time from its start
// to the photo shown, and its peak memory; the history's share of memory is
// the difference, against the file's size.
//   xvfb-run -a build/rel/bench/history_bench [MB] [runs]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "AppContext.h"
#include "HandOver.h"
#include "HistoryFile.h"
#include "Median.h"
#include "Unit1.h"
#include "platform/Dialogs.h"

namespace {

class SilentDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool OpenFile(QWidget*, QString&) override { return false; }
    void ShellOpen(const QString&) override {}
};

// One start in a folder of its own: prints "milliseconds peak-KiB".
int Child(int argc, char** argv, const QString& folder, const QString& photo) {
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    SilentDialogs dialogs;
    AppContext app(dialogs);
    app.ProgramPath = QDir(folder).filePath("kelvaro");
    app.CreateForms();
    app.Form1->show();
    qputenv(HandOverVariable, QFile::encodeName(photo));
    app.OpenHandedOver();
    if (app.study.A().Path != photo)
        return 1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld\n", ms, usage.ru_maxrss);
    return 0;
}

struct Start {
    double ms = 0, kib = 0;
};

Start RunChild(const char* self, const QString& folder, const QString& photo) {
    const std::string command = std::string("'") + self + "' --child '" + QFile::encodeName(folder).toStdString() +
                                "' '" + QFile::encodeName(photo).toStdString() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    Start s;
    if (!pipe || std::fscanf(pipe, "%lf %lf", &s.ms, &s.kib) != 2)
        std::fprintf(stderr, "history_bench: a start failed\n");
    if (pipe)
        ::pclose(pipe);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child")
        return Child(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString big = dir.filePath("big"), small = dir.filePath("small"), photo = dir.filePath("photo.png");
    QDir().mkpath(big);
    QDir().mkpath(small);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(0xFF336699u);
    picture.save(photo);
    {
        QFile file(QDir(big).filePath("history.log"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const qint64 target = qint64(megabytes) << 20;
        for (qint64 i = 0; file.size() < target; ++i)
            file.write(QStringLiteral("/home/someone/Pictures/holiday %1/IMG_%2.JPG\r\n")
                           .arg(i / 500)
                           .arg(i, 7, 10, QLatin1Char('0'))
                           .toUtf8());
    }
    const qint64 bytes = QFileInfo(QDir(big).filePath("history.log")).size();
    const qint64 lines = ReadHistoryFile(QDir(big).filePath("history.log")).Size();
    WriteHistoryFile(QDir(small).filePath("history.log"), {QStringLiteral("/home/someone/one.jpg")},
                     HistoryEncoding::SystemDefault);
    const QByteArray original = [&] {
        QFile f(QDir(big).filePath("history.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    std::vector<double> bigMs, smallMs, bigKib, smallKib;
    for (int run = 0; run < runs; ++run) {
        // Each start adds the photo: the same history every time.
        QFile f(QDir(big).filePath("history.log"));
        if (!f.open(QIODevice::WriteOnly) || f.write(original) != original.size())
            return 1;
        f.close();
        const Start b = RunChild(argv[0], big, photo), s = RunChild(argv[0], small, photo);
        bigMs.push_back(b.ms), bigKib.push_back(b.kib), smallMs.push_back(s.ms), smallKib.push_back(s.kib);
    }
    const double extra = (Median(bigKib) - Median(smallKib)) * 1024;
    std::printf("history.log of %.1f MB (%lld entries), %d starts each, medians\n", double(bytes) / 1e6,
                (long long)lines, runs);
    std::printf("photo shown after start:  %.0f ms with it, %.0f ms with one line\n", Median(bigMs), Median(smallMs));
    std::printf("peak memory:              %.0f MiB with it, %.0f MiB with one line\n", Median(bigKib) / 1024,
                Median(smallKib) / 1024);
    std::printf("the history's memory:     %.0f MiB, %.2f x the file\n", extra / (1 << 20), extra / double(bytes));
    return 0;
}
