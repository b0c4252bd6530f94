#include <iostream>

#include <QCoreApplication>
#include <QStringList>

#include "Cli.h"
#include "Files.h"

int main(int argc, char** argv) {
    // No windowing system: drawing makes its own OpenGL context, so the tool
    // runs where there is no display.
    QCoreApplication application(argc, argv);
    // The arguments as bytes: a photo's name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(PathFromBytes(QByteArray(argv[i])));
    return RunCli(args, std::cout, std::cerr);
}
