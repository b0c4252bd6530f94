#include <iostream>

#include <QCoreApplication>

#include "Cli.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return RunCli(application.arguments().mid(1), std::cout, std::cerr);
}
