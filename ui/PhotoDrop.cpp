#include "PhotoDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "AppContext.h"
#include "Files.h"
#include "Unit1.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

namespace {

// A copy, whatever the source proposes: a source told its file was moved may
// delete it.
bool AcceptAsCopy(QDropEvent* event) {
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

PhotoDrop::PhotoDrop(AppContext& app, QWidget* window) : QObject(window), app_(app), window_(window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool PhotoDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        return drag->mimeData()->hasUrls() && AcceptAsCopy(drag);
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    if (urls.isEmpty() || !AcceptAsCopy(drop))
        return false;
    // Opened once the drop is over: the file manager waits for its answer
    // until then, and a message box would keep it waiting.
    QTimer::singleShot(0, this, [this, first = urls.first()] { Open(first); });
    return true;
}

void PhotoDrop::Open(const QUrl& first) {
    RunGuarded(app_.dialogs, window_, [&] {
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
}
