#pragma once
// The command-line tool's commands that live in files of their own.
#include <ostream>

#include <QStringList>

int RunRender(const QStringList& args, std::ostream& err);
int RunMask(const QStringList& args, std::ostream& err);
int RunCells(const QStringList& args, std::ostream& out, std::ostream& err);
int RunCompare(const QStringList& args, std::ostream& out, std::ostream& err);
int RunPalette(const QStringList& args, std::ostream& out, std::ostream& err);
