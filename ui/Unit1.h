#pragma once
#include <QMainWindow>
#include <QStringList>

#include "Navigation.h"
#include "ui_Unit1.h"

struct AppContext;
class Timer;

// The main window: the photo, its status bar and the main menu.
class TForm1 : public QMainWindow, public Ui::TForm1Design {
    Q_OBJECT
public:
    explicit TForm1(AppContext& app);
    ~TForm1() override;

    // The file-open dialog; its FileName is the current photo for the whole program.
    struct OpenDialog {
        QString FileName;
    } OpenDialog1;
    // The images list of the current photo's folder.
    QStringList Memo1;
    Timer* Timer1;
    Timer* Timer2;

    void MenuItem2Click();  // File > Open, and the Open button
    void MenuItem4Click();  // File > Exit
    void UpdateImagesListExecute();
    void FindPosInListExecute();
    void LoadImageExecute();
    void FormResize();
    void Timer1Timer();
    void Timer2Timer();     // one slide-show step
    void MenuItem32Click();  // Navigation > Previous, and the Previous button
    void MenuItem28Click();  // Navigation > Next, and the Next button
    void MenuItem51Click();  // Navigation > First, and the First button
    void MenuItem52Click();  // Navigation > Last, and the Last button
    void MenuItem54Click();  // Navigation > Update
    void MenuItem35Click();  // Slide show > Start
    void MenuItem56Click();  // Slide show > Stop
    void ImageViewer1MouseMove(double x, double y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Navigate(NavigationCommand command);

    AppContext& app_;
};
