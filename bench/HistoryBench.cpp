// A history of 100,000 entries: reading it at start-up, and File > Open's
// AddFilename with its save, in the real history window.
//   QT_QPA_PLATFORM=offscreen build/rel/bench/history_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "AppContext.h"
#include "HistoryFile.h"
#include "Median.h"
#include "Unit1.h"
#include "Unit6.h"
#include "platform/Dialogs.h"

namespace {

class SilentDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool OpenFile(QWidget*, QString&) override { return false; }
    void ShellOpen(const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    QStringList entries;
    for (int i = 0; i < 100000; ++i)
        entries << QStringLiteral("/home/someone/Pictures/holiday %1/IMG_%2.JPG").arg(i / 500).arg(i, 6, 10, QLatin1Char('0'));
    WriteHistoryFile(dir.filePath("history.log"), entries, HistoryEncoding::Utf8WithMark);

    std::vector<double> readFile, startWindow, addAndSave;
    for (int run = 0; run < 9; ++run) {
        readFile.push_back(Ms([&] { ReadHistoryFile(dir.filePath("history.log")); }));
        SilentDialogs dialogs;
        AppContext app(dialogs);
        app.ProgramPath = dir.filePath("kelvaro");
        startWindow.push_back(Ms([&] { app.CreateForms(); }));
        // Re-adding an entry from the middle: every copy is looked for, it moves to the end.
        app.Form1->OpenDialog1.FileName = entries[50000 + run];
        addAndSave.push_back(Ms([&] { app.Form6->AddFilenameExecute(); }));
    }
    std::printf("history of 100000 entries, 9 runs, median in ms\n");
    std::printf("read history.log (decode, split):        %.1f\n", Median(readFile));
    std::printf("start-up, all five windows with the list: %.1f\n", Median(startWindow));
    std::printf("AddFilename + save:                       %.1f\n", Median(addAndSave));
    return 0;
}
