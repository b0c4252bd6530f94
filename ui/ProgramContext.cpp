#include "ProgramContext.h"

#include "HistoryFile.h"

ProgramContext::ProgramContext(Dialogs& d) : dialogs(d), CanWrite(PathIsWritable) {}

ProgramContext::~ProgramContext() = default;
