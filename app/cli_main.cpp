#include <iostream>

#include <QCoreApplication>

#include "Cli.h"

int main(int argc, char** argv) {
    // No windowing system: drawing makes its own OpenGL context, so the tool
    // runs where there is no display.
    QCoreApplication application(argc, argv);
    return RunCli(application.arguments().mid(1), std::cout, std::cerr);
}
