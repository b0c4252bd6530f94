#pragma once
#include <map>

#include <QString>
#include <QStringList>

struct CliRun {
    int exitCode;
    QString out, err;
};

// Runs the tool as a server or an ssh session would: no display at all.
CliRun Cli(const QStringList& args, const QStringList& extraEnvironment = {});

// The pixel count of each cell in the tool's grid CSV.
std::map<int, quint64> GridOf(const QString& csv);
