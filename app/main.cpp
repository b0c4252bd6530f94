#include <exception>

#include <QMessageBox>

#include "AppContext.h"
#include "Unit1.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv) {
    // Arguments are not interpreted: a file named on the command line is not opened.
    KelvaroApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Kelvaro"));
    application.setDesktopFileName(QStringLiteral("kelvaro"));
    QtDialogs dialogs;
    try {
        AppContext app(dialogs);
        app.CreateForms();
        application.SetDialogs(&dialogs);
        app.Form1->show();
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
