#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "PhotoFiles.h"

namespace {

struct CliRun {
    int exitCode;
    QString out, err;
};

CliRun Cli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(KELVARO_CLI), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

TEST(Cli, GridPrintsTheOccupiedCells) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("three.gif");
    ASSERT_TRUE(photofiles::Write(photo, photofiles::TinyGif()));
    const CliRun atTen = Cli({"grid", photo, "--resolution", "10"});
    EXPECT_EQ(atTen.exitCode, 0) << atTen.err.toStdString();
    EXPECT_EQ(atTen.out, "cell,r,g,b,pixels,share\n9,0,0,9,1,5000\n900,9,0,0,1,5000\n");
    const CliRun byDefault = Cli({"grid", photo});
    EXPECT_EQ(byDefault.out, "cell,r,g,b,pixels,share\n49,0,0,49,1,5000\n122500,49,0,0,1,5000\n");
}

TEST(Cli, ErrorsAndHelp) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.jpg");
    ASSERT_TRUE(photofiles::Write(text, "not a photo"));
    const CliRun unreadable = Cli({"grid", text});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.err.contains(text));
    EXPECT_TRUE(unreadable.out.isEmpty());

    for (const QStringList& bad : {QStringList{}, QStringList{"grid"}, QStringList{"grid", text, "--resolution", "9"},
                                   QStringList{"grid", text, "--resolution", "101"},
                                   QStringList{"grid", text, "--resolution", "fifty"},
                                   QStringList{"grid", text, "--resolution"}, QStringList{"paint", text},
                                   QStringList{"grid", text, "--colour"}}) {
        const CliRun r = Cli(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Usage")) << bad.join(' ').toStdString();
    }
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("grid PHOTO"));
    EXPECT_TRUE(help.out.contains("share"));
}
