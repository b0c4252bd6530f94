#include <iostream>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>

#include "Cli.h"

int main(int argc, char** argv) {
    // Only drawing needs the windowing system (and so a display).
    const bool render = argc > 1 && std::string(argv[1]) == "render";
    std::unique_ptr<QCoreApplication> application;
    if (render)
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    return RunCli(application->arguments().mid(1), std::cout, std::cerr);
}
