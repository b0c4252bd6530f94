#pragma once
#include <QWidget>

#include "HistoryFile.h"
#include "history/HistoryModel.h"
#include "ui_Unit6.h"

struct ProgramContext;

// "History": the photos opened with File > Open, oldest first, kept in
// history.log beside the program.
class TForm6 : public QWidget, public Ui::TForm6Design {
    Q_OBJECT
public:
    explicit TForm6(ProgramContext& app);

    // Puts the main window's chosen photo at the end of the list, once, and saves.
    void AddFilenameExecute();
    void StatusBarExecute();
    void SaveListExecute();
    void ListBox1DblClick();  // opens the selected entry
    void Button3Click();      // First
    void Button6Click();      // Previous
    void Button5Click();      // Next
    void Button4Click();      // Last
    void Button1Click();      // Remove absent files
    void Button2Click();      // Clear list

    // The history.log that saves write: the program's own, or the user's.
    QString HistoryPath() const;
    QStringList Entries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Select(int row);
    int SelectedRow() const;
    void OpenSelected();
    void MoveTo(bool acts, int row);
    void KeepOneSelected();
    void ShowEntries(const HistoryList& saved);
    int Count() const;

    ProgramContext& app_;
    // The list box's entries with the bytes they were read from: the model
    // it shows, which every save carries to the file.
    HistoryModel* model_;
    // history.log as this window last read or wrote it.
    FileStamp known_;
    int lastSelected_ = 0;
    // Set when history.log exists but could not be read: this run then never
    // writes over it.
    QString unreadable_;
    HistoryPlace place_;
    HistoryChange change_;  // what the next save makes of the file
};
