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

TForm6::TForm6(ProgramContext& app) : app_(app), model_(new HistoryModel(this)) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    ListBox1->setModel(model_);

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
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { KeepOneSelected(); }); });

    const QString dataDir = app_.DataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                   : app_.DataDir;
    place_ = ChooseHistoryPlace(app_.State.AppDir, dataDir, app_.CanWrite);
    const QString path = place_.readFrom;
    // A folder counts as no file; a device or a pipe is refused when read, and so never written over.
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Regular || kind == FileKind::Other) {
        try {
            const FileStamp stamp = StampOf(path);
            model_->Reset(ReadHistoryFile(path));
            if (path == place_.path)
                known_ = stamp;
            if (Count() > 0)
                Select(Count() - 1);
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

QStringList TForm6::Entries() const { return model_->List().Entries(); }

int TForm6::Count() const { return model_->rowCount(); }

int TForm6::SelectedRow() const {
    const QModelIndexList selected = ListBox1->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TForm6::Select(int row) {
    const QModelIndex index = model_->index(row);
    ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollTo(index);
}

void TForm6::KeepOneSelected() {
    const int count = Count();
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
    // One path a line: a name with a line break cannot be kept.
    if (!FitsHistory(path))
        return;
    const HistoryList& list = model_->List();
    const QByteArray encoded = list.Encoded(path);
    model_->RemoveWhere([&](qsizetype i) { return list.Is(i, path, encoded); });
    model_->Append(path);
    Select(Count() - 1);
    StatusBarExecute();
    change_ = {HistoryChange::Add, path};
    SaveListExecute();
}

void TForm6::StatusBarExecute() {
    const int count = Count();
    Label1->setText(QStringLiteral("Items: %1").arg(count));
    if (count == 0) {
        Label2->setText(QString());
        return;
    }
    if (SelectedRow() < 0)
        Select(count - 1);
    Label2->setText(QStringLiteral("Current: %1").arg(SelectedRow() + 1));
}

// Another running copy may have saved since: the change is made to what is
// on disk, with what this window shows, and the list shows what was written.
void TForm6::SaveListExecute() {
    if (!unreadable_.isEmpty())
        return;
    const HistoryList saved = SaveHistoryChange(place_, change_, model_->List(), FileExists, &known_);
    ShowEntries(saved);
}

void TForm6::ShowEntries(const HistoryList& saved) {
    // The list as shown is the list written: it stays, selection and all.
    if (saved.SameEntries(model_->List()))
        return;
    const int row = SelectedRow();
    const QString selected = row >= 0 ? model_->List().At(row) : QString();
    model_->Reset(saved);
    if (saved.IsEmpty()) {
        StatusBarExecute();
        return;
    }
    // A list changed by another copy selects the entry added, or the one
    // selected before.
    qsizetype at = -1;
    if (change_.kind == HistoryChange::Add)
        at = saved.Size() - 1;
    for (qsizetype i = 0; i < saved.Size() && at < 0; ++i)
        if (saved.At(i) == selected)
            at = i;
    Select(int(at >= 0 ? at : std::clamp<qsizetype>(row, 0, saved.Size() - 1)));
    StatusBarExecute();
}

void TForm6::OpenSelected() {
    const int row = SelectedRow();
    const QString path = row >= 0 && row < Count() ? model_->List().At(row) : QString();
    if (FileExists(path)) {
        app_.Actions.OpenEntry(path);
    } else {
        app_.dialogs.ShowMessage(this, QStringLiteral("File not found!"));
    }
    StatusBarExecute();
}

void TForm6::ListBox1DblClick() {
    if (Count() == 0)
        return;
    OpenSelected();
}

void TForm6::MoveTo(bool acts, int row) {
    if (Count() == 0 || !acts)
        return;
    Select(row);
    ListBox1DblClick();
}

void TForm6::Button3Click() { MoveTo(SelectedRow() > 0, 0); }
void TForm6::Button6Click() { MoveTo(SelectedRow() > 0, SelectedRow() - 1); }
void TForm6::Button5Click() { MoveTo(SelectedRow() < Count() - 1, SelectedRow() + 1); }
void TForm6::Button4Click() { MoveTo(SelectedRow() < Count() - 1, Count() - 1); }

void TForm6::Button1Click() {
    const HistoryList& list = model_->List();
    model_->RemoveWhere([&](qsizetype i) { return !FileExists(list.At(i)); });
    StatusBarExecute();
    change_ = {HistoryChange::RemoveAbsent, QString()};
    SaveListExecute();
}

void TForm6::Button2Click() {
    model_->Reset(HistoryList(model_->List().Encoding()));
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
