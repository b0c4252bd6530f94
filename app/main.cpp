#include <exception>

#include <QMessageBox>
#include <QTimer>

#include "AppContext.h"
#include "Unit1.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv) {
    // Arguments are not interpreted: a file named on the command line is not
    // opened (kelvaro-open hands one over in the environment instead).
    KelvaroApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Kelvaro"));
    application.setDesktopFileName(QStringLiteral("kelvaro"));
    QtDialogs dialogs;
    try {
        AppContext app(dialogs);
        app.CreateForms();
        application.SetDialogs(&dialogs);
        app.Form1->show();
        // A photo from kelvaro-open once the window is up; none otherwise.
        QTimer::singleShot(0, &application, [&app] { app.OpenHandedOver(); });
        app.WarmUpWhileIdle();
        application.exec();
        application.SetDialogs(nullptr);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kelvaro"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QStringLiteral("Kelvaro"), QString());
    }
    return 0;
}
