#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>

#include "AppContext.h"
#include "FolderImages.h"
#include "Paths.h"
#include "PhotoLoader.h"
#include "PixelReadout.h"
#include "Unit3.h"
#include "StatusTexts.h"
#include "Unit4.h"
#include "Unit6.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Timer.h"

TForm1::TForm1(AppContext& app) : app_(app) {
    setupUi(this);
    Timer1 = new Timer(this, 1000, true);
    Timer2 = new Timer(this, 1000, false);

    AppState& s = app_.State;
    s.AppDir = FolderOfProgram(app_.ProgramPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                          : app_.ProgramPath);
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->setText(QStringLiteral(" "));
    s.ImageFit = std::make_unique<ImageFitMapper>();

    Dialogs& d = app_.dialogs;
    connect(MenuItem2, &QAction::triggered, this, Guarded(d, this, &TForm1::MenuItem2Click));
    connect(Button5, &QPushButton::clicked, this, Guarded(d, this, &TForm1::MenuItem2Click));
    connect(MenuItem4, &QAction::triggered, this, Guarded(d, this, &TForm1::MenuItem4Click));
    connect(Timer1, &Timer::Tick, this, Guarded(d, this, &TForm1::Timer1Timer));
    connect(Timer2, &Timer::Tick, this, Guarded(d, this, &TForm1::Timer2Timer));
    const struct {
        QAction* item;
        QPushButton* button;
        void (TForm1::*handler)();
    } navigation[] = {{MenuItem32, Button3, &TForm1::MenuItem32Click}, {MenuItem28, Button4, &TForm1::MenuItem28Click},
                      {MenuItem51, Button1, &TForm1::MenuItem51Click}, {MenuItem52, Button2, &TForm1::MenuItem52Click},
                      {MenuItem54, nullptr, &TForm1::MenuItem54Click}, {MenuItem35, nullptr, &TForm1::MenuItem35Click},
                      {MenuItem56, nullptr, &TForm1::MenuItem56Click}};
    for (const auto& n : navigation) {
        connect(n.item, &QAction::triggered, this, Guarded(d, this, n.handler));
        if (n.button)
            connect(n.button, &QPushButton::clicked, this, Guarded(d, this, n.handler));
    }
    connect(ImageViewer1, &ImageViewer::MouseMoved, this, [this](Qt::KeyboardModifiers, double x, double y) {
        RunGuarded(app_.dialogs, this, [&] { ImageViewer1MouseMove(x, y); });
    });
}

TForm1::~TForm1() = default;

void TForm1::MenuItem2Click() {
    QString chosen = OpenDialog1.FileName;
    if (!app_.dialogs.OpenFile(this, chosen))
        return;
    OpenDialog1.FileName = chosen;
    app_.Form6->AddFilenameExecute();
    UpdateImagesListExecute();
    FindPosInListExecute();
    LoadImageExecute();
}

void TForm1::MenuItem4Click() { QApplication::quit(); }

void TForm1::UpdateImagesListExecute() {
    if (OpenDialog1.FileName.isEmpty())
        return;
    ListFolderImages(FolderOf(OpenDialog1.FileName), Memo1);
}

void TForm1::FindPosInListExecute() {
    AppState& s = app_.State;
    s.CurrentIndex = -1;
    const qsizetype i = Memo1.indexOf(OpenDialog1.FileName);
    if (i >= 0)
        s.CurrentIndex = static_cast<std::int32_t>(i);
    else if (!Memo1.isEmpty())
        s.CurrentIndex = 0;
}

void TForm1::LoadImageExecute() {
    AppState& s = app_.State;
    s.SceneReady = false;
    const BusyCursor busy;
    QImage photo = LoadPhoto(OpenDialog1.FileName);
    ImageViewer1->SetBitmap(std::move(photo));
    ImageViewer1->BestFit();
    app_.Form4->show();
    app_.Form4->Action1Execute();
    s.SceneReady = true;
    setWindowTitle(MainCaption(OpenDialog1.FileName));
    const QImage& bitmap = ImageViewer1->Bitmap();
    Label1->setText(ImageResolutionText(bitmap.width(), bitmap.height()));
    Label2->setText(FilePositionText(s.CurrentIndex, Memo1.size()));
}

void TForm1::FormResize() { ImageViewer1->BestFit(); }

void TForm1::Timer1Timer() {
    if (!app_.State.SceneReady)
        return;
    if (!app_.Form4->isVisible())
        app_.Form4->show();
}

void TForm1::Navigate(NavigationCommand command) {
    UpdateImagesListExecute();
    FindPosInListExecute();
    AppState& s = app_.State;
    const std::optional<std::int32_t> target = NavigationTarget(command, s.CurrentIndex, Memo1.size());
    if (!target)
        return;
    s.CurrentIndex = *target;
    OpenDialog1.FileName = Memo1[*target];
    LoadImageExecute();
}

void TForm1::MenuItem32Click() { Navigate(NavigationCommand::Previous); }
void TForm1::MenuItem28Click() { Navigate(NavigationCommand::Next); }
void TForm1::MenuItem51Click() { Navigate(NavigationCommand::First); }
void TForm1::MenuItem52Click() { Navigate(NavigationCommand::Last); }
void TForm1::MenuItem54Click() { Navigate(NavigationCommand::Update); }

void TForm1::MenuItem35Click() {
    Timer2->SetInterval(SlideShowInterval(app_.Form3->TrackBar7->Value()));
    Timer2->SetEnabled(true);
}

void TForm1::MenuItem56Click() { Timer2->SetEnabled(false); }

void TForm1::Timer2Timer() {
    Timer2->SetEnabled(false);
    // A step that fails to load ends here, with the timer off: the show stops.
    if (SlideShowStep(app_.State.CurrentIndex, Memo1.size()) == NavigationCommand::Next)
        MenuItem28Click();
    else
        MenuItem51Click();
    Timer2->SetEnabled(true);
}

void TForm1::ImageViewer1MouseMove(double x, double y) {
    AppState& s = app_.State;
    if (!s.SceneReady)
        return;
    const QImage& bitmap = ImageViewer1->Bitmap();
    const std::optional<PixelReading> reading =
        ReadPixelUnder(*s.ImageFit, ViewOf(bitmap), ImageViewer1->width(), ImageViewer1->height(),
                       static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    if (!reading)
        return;
    Label3->setText(CursorText(reading->X, reading->Y));
    Rectangle1->SetFillColor(reading->Color);
    Label4->setText(ColorCodeText(reading->Color));
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RunGuarded(app_.dialogs, this, [this] { FormResize(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever else is open.
    event->accept();
    QApplication::quit();
}
