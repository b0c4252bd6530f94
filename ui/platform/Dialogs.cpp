#include "Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "Shell.h"

void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Kelvaro"), text, QMessageBox::Ok);
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Kelvaro"), text, QMessageBox::Ok);
}

bool QtDialogs::OpenFile(QWidget* parent, QString& fileName) {
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), fileName);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

void QtDialogs::ShellOpen(const QString& fileOrAddress) {
    if (fileOrAddress.contains(QLatin1String("://")))
        ShellOpenUrl(fileOrAddress);
    else
        ShellOpenFile(fileOrAddress);
}
