/*
 * Sets up process-wide behaviour at start and catches exceptions at Qt's event delivery.
 */
#include "Application.h"

#include <clocale>

#include <QMessageBox>
#include <QSettings>

#include "Guard.h"

void KeepNoSettings() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
}

void KeepPointDecimals() { std::setlocale(LC_NUMERIC, "C"); }

// The order matters: on Unix QApplication's constructor adopts the user's locale, so the numeric
// part can be reset only afterwards. Otherwise 0.5 could be written as 0,5.
KelvaroApplication::KelvaroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    KeepNoSettings();
    KeepPointDecimals();
}

bool KelvaroApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    auto deliver = [&] { handled = QApplication::notify(receiver, event); };
    // Until SetDialogs is called there are no dialogs to report through, and the plain message
    // boxes below serve instead. An event whose handler throws counts as not handled.
    if (dialogs_) {
        RunGuarded(*dialogs_, nullptr, deliver);
        return handled;
    }
    try {
        deliver();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kelvaro"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QStringLiteral("Kelvaro"), QStringLiteral("An unexpected error occurred."));
    }
    return handled;
}
