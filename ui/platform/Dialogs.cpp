#include "Dialogs.h"

#include <algorithm>

#include <QColorDialog>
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

bool QtDialogs::SaveFile(QWidget* parent, const QString& title, const QStringList& filters, QString& fileName,
                         int& filter) {
    QString selected = filters.value(filter);
    const QString chosen = QFileDialog::getSaveFileName(parent, title, fileName, filters.join(QStringLiteral(";;")),
                                                        &selected);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    filter = std::max<int>(0, int(filters.indexOf(selected)));
    return true;
}

bool QtDialogs::ChooseGrey(QWidget* parent, int& level) {
    const QColor chosen = QColorDialog::getColor(QColor(level, level, level), parent, QStringLiteral("Background"));
    if (!chosen.isValid())
        return false;
    level = qGray(chosen.rgb());
    return true;
}
