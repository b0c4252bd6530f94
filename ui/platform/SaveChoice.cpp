/*
 * Settles which file an export is written to. Suggested makes a starting name; ChooseFile runs the
 * dialog, completes the ending and checks the result against both studied photos. Callers must
 * expect two ways out without a file: false, or a KelvaroError when the name is one of those
 * photos.
 */
#include "SaveChoice.h"

#include <QDir>
#include <QFileInfo>

#include "Error.h"
#include "ProgramContext.h"
#include "Files.h"
#include "platform/Dialogs.h"

namespace {

// The file the user picked, with the ending its kind asks for.
QString WithEnding(QString path, const QString& ending) {
    // Case is ignored, so "x.PNG" stays as typed.
    if (!path.endsWith(ending, Qt::CaseInsensitive))
        path += ending;
    return path;
}

}  // namespace

QString Suggested(const ProgramContext& app, const QString& tail) {
    const QFileInfo photo(app.study.A().Path);
    // With tail "-3d.png", photo /p/a.b.jpg gives /p/a.b-3d.png; without a photo the dash is
    // dropped, leaving 3d.png.
    return photo.fileName().isEmpty() ? tail.mid(1) : photo.dir().filePath(photo.completeBaseName() + tail);
}

bool ChooseFile(ProgramContext& app, QWidget* parent, const QString& title, const QStringList& filters,
                const QString& ending, QString& path, int& filter) {
    if (!app.dialogs.SaveFile(parent, title, filters, ending, path, filter))
        return false;
    const QString withEnding = WithEnding(path, ending);
    if (withEnding != path && KindOf(withEnding) != FileKind::Missing &&
        !app.dialogs.Confirm(parent, QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(withEnding)))
        return false;
    // What is studied is read, never written over: the export would replace the photo itself.
    for (const Side side : {Side::A, Side::B})
        if (SameFile(withEnding, app.study.Photo(side).Path))
            throw KelvaroError(QStringLiteral("Cannot write file \"%1\". It is the photo \"%2\" itself, and is left "
                                              "as it is.")
                                   .arg(withEnding, app.study.Photo(side).Path));
    path = withEnding;
    return true;
}
