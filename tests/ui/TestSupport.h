#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/Dialogs.h"

// Answers the program's dialogs without a person and remembers what was shown.
class RecordingDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    bool OpenFile(QWidget*, QString& fileName) override {
        ++openCalls;
        if (nextOpen.isEmpty())
            return false;
        fileName = nextOpen;
        return true;
    }

    void ShellOpen(const QString& target) override { opened.append(target); }

    QStringList messages;
    QStringList opened;
    QStringList errors;
    QString nextOpen;  // empty: the user cancels
    int openCalls = 0;
};

namespace testsupport {
bool WriteFile(const QString& path, const QByteArray& bytes);
bool SavePng(const QImage& image, const QString& path);
// A picture of one colour.
QImage Filled(int width, int height, quint32 argb);
}  // namespace testsupport
