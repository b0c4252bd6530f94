#pragma once
#include <QWidget>

class QListWidget;
struct AppContext;

// "History": the photos opened with File > Open.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(AppContext& app);

    QListWidget* ListBox1;

    // Puts the main window's chosen photo at the end of the list, once.
    void AddFilenameExecute();

private:
    AppContext& app_;
};
