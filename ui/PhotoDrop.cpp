#include "PhotoDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "ProgramContext.h"
#include "Files.h"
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

PhotoDrop::PhotoDrop(ProgramContext& app, QWidget* window) : QObject(window), app_(app), window_(window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool PhotoDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    // Whatever is dragged here is taken, so that what is not a file can be
    // refused with a word instead of a forbidden pointer.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
        return AcceptAsCopy(static_cast<QDropEvent*>(event));
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!AcceptAsCopy(drop))
        return false;
    const QMimeData* data = drop->mimeData();
    const QList<QUrl> urls = data->urls();
    // Answered once the drop is over: the source waits for its answer until
    // then, and a message box would keep it waiting.
    if (!urls.isEmpty()) {
        QTimer::singleShot(0, this, [this, first = urls.first()] { Open(first); });
    } else {
        const QString text = data->hasText() ? data->text().simplified() : QString();
        QTimer::singleShot(0, this, [this, text] {
            RunGuarded(app_.dialogs, window_, [&] {
                app_.dialogs.ShowMessage(
                    window_, text.isEmpty() ? QStringLiteral("What was dropped is not a file: drop a photo file to open it.")
                                            : QStringLiteral("\"%1\" is text, not a file: drop a photo file to open it.")
                                                  .arg(text.size() > 60 ? text.left(57) + QStringLiteral("...") : text));
            });
        });
    }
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
            app_.Actions.OpenPhoto(path);
            return;
        }
        const QString name = path.isEmpty() ? first.toDisplayString() : path;
        app_.dialogs.ShowMessage(window_, kind == FileKind::Folder
                                              ? QStringLiteral("\"%1\" is a folder: drop a photo file to open it.").arg(name)
                                              : QStringLiteral("\"%1\" is not a photo file that can be opened.").arg(name));
    });
}
