#pragma once
#include <QObject>

struct ProgramContext;
class QUrl;
class QWidget;

// A photo dragged from a file manager and dropped on a window opens as File >
// Open would open it (into the history too); of several, the first. A folder,
// a text or anything else that is no file opens nothing and says so.
class PhotoDrop : public QObject {
public:
    PhotoDrop(ProgramContext& app, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open(const QUrl& first);

    ProgramContext& app_;
    QWidget* window_;
};
