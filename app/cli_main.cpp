#include <clocale>
#include <cstring>
#include <iostream>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include "Cli.h"
#include "Files.h"

int main(int argc, char** argv) {
    // No windowing system: drawing makes its own OpenGL context, so the tool
    // runs where there is no display. Lettering needs Qt's fonts, which come
    // with a GUI application; it too draws on no display.
    const bool render = argc > 1 && std::strcmp(argv[1], "render") == 0;
    bool letters = false;
    for (int i = 2; render && i < argc; ++i)
        letters = letters || std::strcmp(argv[i], "--frame") == 0 || std::strcmp(argv[i], "--legend") == 0;
    // A scope's picture is lettered throughout.
    letters = letters || (argc > 1 && std::strcmp(argv[1], "scope") == 0);
    std::unique_ptr<QCoreApplication> application;
    if (letters) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The GUI half's remarks on the session (no runtime folder, say) are
        // not the tool's to print; only its errors are.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::cerr << text.toLocal8Bit().constData() << "\n";
        });
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt took the user's locale for the C library: CSV numbers keep their points.
    std::setlocale(LC_NUMERIC, "C");
    // The arguments as bytes: a photo's name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(PathFromBytes(QByteArray(argv[i])));
    return RunCli(args, std::cout, std::cerr);
}
