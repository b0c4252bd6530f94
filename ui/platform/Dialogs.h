#pragma once
#include <cstdint>

#include <QString>
#include <QStringList>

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
    // The file-save dialog, starting at fileName, offering filters, adding
    // ending (".png") to a name typed without one before it asks whether an
    // existing file may be replaced; false when cancelled, else the file and
    // the index of the filter chosen.
    virtual bool SaveFile(QWidget* parent, const QString& title, const QStringList& filters, const QString& ending,
                          QString& fileName, int& filter) {
        (void)parent, (void)title, (void)filters, (void)ending, (void)fileName, (void)filter;
        return false;
    }
    // The file-open dialog for an ICC profile; false when cancelled.
    virtual bool OpenProfile(QWidget* parent, QString& fileName) {
        (void)parent, (void)fileName;
        return false;
    }
    // A question answered Yes or No; false for No.
    virtual bool Confirm(QWidget* parent, const QString& text) {
        (void)parent, (void)text;
        return false;
    }
    // A grey level from 0 to 255, starting at level, with a preview; false
    // when cancelled.
    virtual bool ChooseGrey(QWidget* parent, int& level) {
        (void)parent, (void)level;
        return false;
    }
    // A colour, starting at colour (opaque 0xFFRRGGBB); false when cancelled.
    virtual bool ChooseColour(QWidget* parent, const QString& title, std::uint32_t& colour) {
        (void)parent, (void)title, (void)colour;
        return false;
    }
};

class QtDialogs final : public Dialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool OpenFile(QWidget* parent, QString& fileName) override;
    void ShellOpen(const QString& fileOrAddress) override;
    bool SaveFile(QWidget* parent, const QString& title, const QStringList& filters, const QString& ending,
                  QString& fileName, int& filter) override;
    bool OpenProfile(QWidget* parent, QString& fileName) override;
    bool Confirm(QWidget* parent, const QString& text) override;
    bool ChooseGrey(QWidget* parent, int& level) override;
    bool ChooseColour(QWidget* parent, const QString& title, std::uint32_t& colour) override;
};
