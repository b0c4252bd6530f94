#pragma once
#include <QString>
#include <QStringList>

struct ProgramContext;
class QWidget;

// Beside the photo shown, named after it and ending in tail ("-3d.png").
QString Suggested(const ProgramContext& app, const QString& tail);

// The file to write, chosen in the save dialog with its ending; false when
// the choice is cancelled, or when the ending names an existing file that
// the user would not have replaced (a dialog that does not add the ending
// itself asked about another name).
bool ChooseFile(ProgramContext& app, QWidget* parent, const QString& title, const QStringList& filters,
                const QString& ending, QString& path, int& filter);
