/*
 * Starts the command-line tool as a child process, waits for it and hands back its exit code and
 * both output streams as text, and turns grid CSV text into a map from cell number to pixel count.
 */
#include "CliRun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

CliRun Cli(const QStringList& args, const QStringList& extraEnvironment) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(display));
    // Splitting at the first equals sign keeps later ones in the value: "A=b=c" sets A to "b=c".
    for (const QString& setting : extraEnvironment)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELVARO_CLI), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

std::map<int, quint64> GridOf(const QString& csv) {
    std::map<int, quint64> cells;
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(',');
        cells[f[0].toInt()] = f[4].toULongLong();
    }
    return cells;
}
