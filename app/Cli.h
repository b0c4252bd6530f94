#pragma once
#include <ostream>

#include <QStringList>

// kelvaro-cli: the program's analyses without its windows. Returns the exit
// code: 0 done, 1 the photo could not be read, 2 bad arguments.
int RunCli(const QStringList& args, std::ostream& out, std::ostream& err);
