#include "Unit6.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTimer>

#include "ProgramContext.h"
#include "Error.h"
#include "Files.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"

namespace {
// A file exists at the path: folders do not count, links count when their target does.
bool FileExists(const QString& path) { return IsRegularFile(path); }
}  // namespace

TForm6::TForm6(ProgramContext& app) : app_(app) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);

    Dialogs& d = app_.dialogs;
    const struct {
        QPushButton* button;
        void (TForm6::*handler)();
    } buttons[] = {{Button1, &TForm6::Button1Click}, {Button2, &TForm6::Button2Click},
                   {Button3, &TForm6::Button3Click}, {Button4, &TForm6::Button4Click},
                   {Button5, &TForm6::Button5Click}, {Button6, &TForm6::Button6Click}};
    for (const auto& b : buttons)
        connect(b.button, &QPushButton::clicked, this, Guarded(d, this, b.handler));
    // A double-click anywhere in the list opens the selected entry.
    ListBox1->viewport()->installEventFilter(this);
    // A click on the blank area or a Ctrl+click would leave the list without
    // a selection: the entry selected last stays selected.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { KeepOneSelected(); }); });

    const QString dataDir = app_.DataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                   : app_.DataDir;
    place_ = ChooseHistoryPlace(app_.State.AppDir, dataDir, app_.CanWrite);
    const QString path = place_.readFrom;
    // A folder counts as no file; a device or a pipe is refused when read, and so never written over.
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Regular || kind == FileKind::Other) {
        try {
            shown_ = ReadHistoryFile(path);
            ListBox1->addItems(entries_);
            if (ListBox1->count() > 0)
                Select(ListBox1->count() - 1);
        } catch (const KelvaroError& e) {
            // Saves go elsewhere when the unreadable file was only to be carried over.
            const bool ownFile = path == place_.path;
            if (ownFile)
                unreadable_ = e.message();
            const QString text = e.message() + (ownFile ? QStringLiteral("\nThe history starts empty, and this run will "
                                                                          "not write over that file.")
                                                        : QStringLiteral("\nThe history starts empty."));
            // Said once, when the main window is up.
            QTimer::singleShot(0, this, [this, text] { app_.dialogs.ShowError(nullptr, text); });
        }
    }
    StatusBarExecute();
}

QString TForm6::HistoryPath() const { return place_.path; }

QStringList TForm6::Entries() const { return entries_; }

void TForm6::RemoveEntry(int row) {
    entries_.removeAt(row);
    if (row < shown_.raw.size())
        shown_.raw.removeAt(row);
    delete ListBox1->takeItem(row);
}

void TForm6::AppendEntry(const QString& path) {
    shown_.raw.resize(entries_.size());
    entries_.append(path);
    shown_.raw.append(QByteArray());
    ListBox1->addItem(path);
}

int TForm6::SelectedRow() const {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

void TForm6::Select(int row) {
    ListBox1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    if (QListWidgetItem* item = ListBox1->item(row))
        ListBox1->scrollToItem(item);
}

void TForm6::KeepOneSelected() {
    const int count = ListBox1->count();
    if (count == 0)
        return;
    const int row = SelectedRow();
    if (row < 0) {
        Select(std::clamp(lastSelected_, 0, count - 1));
        return;  // the selection's own change comes back here
    }
    lastSelected_ = row;
    Label2->setText(QStringLiteral("Current: %1").arg(row + 1));
}

void TForm6::AddFilenameExecute() {
    const QString path = app_.Actions.ChosenPhoto();
    for (int i = int(entries_.size()) - 1; i >= 0; --i)
        if (entries_[i] == path)
            RemoveEntry(i);
    AppendEntry(path);
    Select(ListBox1->count() - 1);
    StatusBarExecute();
    change_ = {HistoryChange::Add, path};
    SaveListExecute();
}

void TForm6::StatusBarExecute() {
    const int count = ListBox1->count();
    Label1->setText(QStringLiteral("Items: %1").arg(count));
    if (count == 0) {
        Label2->setText(QString());
        return;
    }
    if (ListBox1->selectedItems().isEmpty())
        Select(count - 1);
    Label2->setText(QStringLiteral("Current: %1").arg(SelectedRow() + 1));
}

// Another running copy may have saved since: the change is made to what is
// on disk, with what this window shows, and the list shows what was written.
void TForm6::SaveListExecute() {
    if (!unreadable_.isEmpty())
        return;
    const HistoryText saved = SaveHistoryChange(place_, change_, shown_, FileExists);
    if (saved.entries != entries_)
        ShowEntries(saved);
    else
        shown_ = saved;
}

void TForm6::ShowEntries(const HistoryText& saved) {
    const int row = SelectedRow();
    const QString selected = row >= 0 ? entries_[row] : QString();
    shown_ = saved;
    ListBox1->clear();
    ListBox1->addItems(entries_);
    if (entries_.isEmpty()) {
        StatusBarExecute();
        return;
    }
    const qsizetype same = change_.kind == HistoryChange::Add ? entries_.size() - 1 : entries_.indexOf(selected);
    Select(int(same >= 0 ? same : std::clamp<qsizetype>(row, 0, entries_.size() - 1)));
    StatusBarExecute();
}

void TForm6::OpenSelected() {
    const int row = SelectedRow();
    const QString path = row >= 0 && row < entries_.size() ? entries_[row] : QString();
    if (FileExists(path)) {
        app_.Actions.OpenEntry(path);
    } else {
        app_.dialogs.ShowMessage(this, QStringLiteral("File not found!"));
    }
    StatusBarExecute();
}

void TForm6::ListBox1DblClick() {
    if (ListBox1->count() == 0)
        return;
    OpenSelected();
}

void TForm6::MoveTo(bool acts, int row) {
    if (ListBox1->count() == 0 || !acts)
        return;
    Select(row);
    ListBox1DblClick();
}

void TForm6::Button3Click() { MoveTo(SelectedRow() > 0, 0); }
void TForm6::Button6Click() { MoveTo(SelectedRow() > 0, SelectedRow() - 1); }
void TForm6::Button5Click() { MoveTo(SelectedRow() < ListBox1->count() - 1, SelectedRow() + 1); }
void TForm6::Button4Click() { MoveTo(SelectedRow() < ListBox1->count() - 1, ListBox1->count() - 1); }

void TForm6::Button1Click() {
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (!FileExists(entries_[i]))
            RemoveEntry(i);
    StatusBarExecute();
    change_ = {HistoryChange::RemoveAbsent, QString()};
    SaveListExecute();
}

void TForm6::Button2Click() {
    ListBox1->clear();
    entries_.clear();
    shown_.raw.clear();
    StatusBarExecute();
    change_ = {HistoryChange::Clear, QString()};
    SaveListExecute();
}

void TForm6::showEvent(QShowEvent* event) {
    KeepOnScreen(this);
    QWidget::showEvent(event);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded(app_.dialogs, this, [this] { ListBox1DblClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
