#pragma once
#include <cstdio>

#include <QString>
#include <QStringList>

#include "platform/Dialogs.h"

// The dialogs of a timed run: every file asked for is the one given, and
// messages go to stderr instead of waiting for a click.
class AnsweringDialogs final : public Dialogs {
public:
    QString photo, saved;
    int filter = 0;
    void ShowMessage(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void ShowError(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool OpenFile(QWidget*, QString& fileName) override {
        fileName = photo;
        return true;
    }
    void ShellOpen(const QString&) override {}
    bool SaveFile(QWidget*, const QString&, const QStringList&, const QString&, QString& fileName, int& chosen) override {
        fileName = saved;
        chosen = filter;
        return true;
    }
};
