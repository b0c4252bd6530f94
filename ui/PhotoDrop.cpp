#include "PhotoDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "AppContext.h"
#include "Files.h"
#include "Unit1.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

PhotoDrop::PhotoDrop(AppContext& app, QWidget* window) : QObject(window), app_(app), window_(window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool PhotoDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    if (urls.isEmpty())
        return false;
    drop->acceptProposedAction();
    RunGuarded(app_.dialogs, window_, [&] {
        const QUrl& first = urls.first();
        // A local file's name as bytes: it need not be UTF-8.
        const QString path = first.isLocalFile()
                                 ? PathFromBytes(QByteArray::fromPercentEncoding(first.path(QUrl::FullyEncoded).toLatin1()))
                                 : QString();
        const FileKind kind = KindOf(path);
        if (kind == FileKind::Regular) {
            app_.Form1->OpenPhoto(path);
            return;
        }
        const QString name = path.isEmpty() ? first.toDisplayString() : path;
        app_.dialogs.ShowMessage(window_, kind == FileKind::Folder
                                              ? QStringLiteral("\"%1\" is a folder: drop a photo file to open it.").arg(name)
                                              : QStringLiteral("\"%1\" is not a photo file that can be opened.").arg(name));
    });
    return true;
}
