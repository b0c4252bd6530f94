#pragma once
#include <QString>

class QWidget;

// Every modal box and the file-open dialog go through here, so that tests can
// answer them without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The program's own messages ("Oops!", "File not found!"): text and OK.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The error box that shows what a failed handler threw.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // The file-open dialog, starting at fileName; false when cancelled.
    virtual bool OpenFile(QWidget* parent, QString& fileName) = 0;
    // The desktop's "open" on a local file or a web address; the outcome is not looked at.
    virtual void ShellOpen(const QString& fileOrAddress) = 0;
};

class QtDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool OpenFile(QWidget* parent, QString& fileName) override;
    void ShellOpen(const QString& fileOrAddress) override;
};
