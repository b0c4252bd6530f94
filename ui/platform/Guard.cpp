/*
 * Runs a handler and turns what it throws into one message. The wait cursors come down before the
 * box opens, because the box waits for the user.
 */
#include "Guard.h"

#include <exception>
#include <new>

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include "Dialogs.h"

void RunGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& handler) noexcept {
    QString message;
    try {
        handler();
        return;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("There is not enough memory for this.");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred.");
    }
    // A handler that failed under a wait cursor must not leave it behind.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // An exception from the box itself is dropped, since one leaving a noexcept function ends the
    // program.
    try {
        dialogs.ShowError(parent && parent->isVisible() ? parent : nullptr, message);
    } catch (...) {
    }
}
