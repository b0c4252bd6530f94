/*
 * Shows the study's photo B in a window of its own and keeps the readouts around it in step.
 * ComparisonChanged from the study leads to ShowComparison, which loads B into the viewer or
 * clears it. The other way, the viewer's mouse signals go through ReadPixel to the study as the
 * pointed pixel, and its placement signal refreshes the zoom text. Closing the window goes through
 * End, which leaves the study with photo A alone.
 */
#include "ComparedWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ProgramContext.h"
#include "ColorSwatch.h"
#include "ImageViewer.h"
#include "PhotoExplorer.h"
#include "Photo.h"
#include "PixelReadout.h"
#include "StatusTexts.h"
#include "platform/BusyCursor.h"
#include "platform/ElidedLabel.h"
#include "platform/Guard.h"

ComparedWindow::ComparedWindow(ProgramContext& app, QWidget* parent)
    : QWidget(parent, Qt::Window), Viewer(new ImageViewer(this)), Position(new QLabel(this)),
      Swatch(new ColorSwatch(this)), Code(new ElidedLabel(this)), Zoom(new ElidedLabel(this)), Colours(new ElidedLabel(this)),
      Study(new QLabel(this)), app_(app) {
    setWindowTitle(QStringLiteral("Compared photo"));
    Study->setObjectName(QStringLiteral("Study"));
    Colours->setObjectName(QStringLiteral("Colours"));
    Zoom->setObjectName(QStringLiteral("Zoom"));
    // Left open, this window does not count when Qt decides whether the last window has closed, so
    // it cannot keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(Viewer, 1);
    // The region, marks, profile and zoom above; the reading under the pointer below.
    auto* study = new QHBoxLayout;
    study->setContentsMargins(8, 0, 8, 0);
    study->setSpacing(10);
    // The region and the marks take what the profile and the zoom leave, a line each.
    Study->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A long text here must not force the window wider; the stretch in the reading row gives it
    // the room left over.
    Code->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    study->addWidget(Study, 1);
    study->addWidget(Colours);
    study->addWidget(Zoom);
    layout->addLayout(study);
    auto* reading = new QHBoxLayout;
    reading->setContentsMargins(8, 0, 8, 0);
    reading->setSpacing(10);
    Swatch->setFixedSize(40, 17);
    reading->addWidget(Position);
    reading->addWidget(Swatch);
    reading->addWidget(Code, 1);
    layout->addLayout(reading);

    Explorer = new PhotoExplorer(app_, Viewer, Study, Side::B);
    // The leading :: is needed: inside this class, Study alone names the label.
    connect(&app_.study, &::Study::ComparisonChanged, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { ShowComparison(); }); });
    connect(Viewer, &ImageViewer::MouseLeft, this, [this] { app_.study.Point(std::nullopt); });
    connect(Viewer, &ImageViewer::MouseMoved, this, [this](Qt::KeyboardModifiers, double x, double y) {
        RunGuarded(app_.dialogs, this, [&] { ReadPixel(x, y); });
    });
    connect(Viewer, &ImageViewer::PlacementChanged, this, [this] { RunGuarded(app_.dialogs, this, [this] { Placed(); }); });
    // The photo's own keys: its zoom, and Esc for its whole photo.
    const std::pair<QKeySequence, void (ImageViewer::*)()> zooms[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), &ImageViewer::ZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), &ImageViewer::ZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), &ImageViewer::ZoomOut},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1), &ImageViewer::ActualPixels},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0), &ImageViewer::BestFit}};
    // No menu holds these actions; adding them to the window is what makes their keys work. The
    // pointer to the zoom method is copied into the handler, as the table is gone once the
    // constructor returns.
    for (const auto& [keys, zoom] : zooms) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, zoom = zoom] { (Viewer->*zoom)(); });
        addAction(action);
    }
    auto* whole = new QAction(this);
    whole->setShortcut(Qt::Key_Escape);
    connect(whole, &QAction::triggered, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { app_.study.WholePhoto(Side::B); }); });
    addAction(whole);
}

void ComparedWindow::ShowComparison() {
    const ::Study& study = app_.study;
    if (!study.Comparing()) {
        Viewer->SetBitmap(QImage());
        hide();
        return;
    }
    const StudiedPhoto& b = study.B();
    // The key stays the same while B's pixels do, so a signal about something else keeps the
    // user's zoom and position. Only a new image is loaded and fitted.
    if (Viewer->Bitmap().cacheKey() != b.Pixels.cacheKey()) {
        Viewer->SetBitmap(b.Pixels, b.Shown);
        Viewer->BestFit();
    }
    setWindowTitle(QStringLiteral("Compared photo - ") + b.Path);
    Colours->setText(ProfileText(b.Profile->StatusText()));
}

// Returns at once when nothing is compared, so closing after the comparison has ended causes no
// rebuild. The comparison ends before the rebuild, which then works without B.
void ComparedWindow::End() {
    ::Study& study = app_.study;
    if (!study.Comparing())
        return;
    study.EndComparison();
    if (study.SceneReady())
        study.Rebuild();
}

void ComparedWindow::closeEvent(QCloseEvent* event) {
    // Accepted first, so the window closes whatever End meets.
    event->accept();
    RunGuarded(app_.dialogs, this, [this] { End(); });
}

void ComparedWindow::ReadPixel(double x, double y) {
    const QImage& bitmap = Viewer->Bitmap();
    std::int32_t px, py;
    Viewer->PixelAt(x, y, px, py);
    // With no photo the width and height are 0, so every position counts as outside. The study
    // then has no pointed pixel, while the labels keep their last reading.
    if (px < 0 || py < 0 || px >= bitmap.width() || py >= bitmap.height()) {
        app_.study.Point(std::nullopt);
        return;
    }
    // The row is read as 32-bit values, so the bitmap must have a 32-bit format laid out like
    // Argb.
    const Argb colour = reinterpret_cast<const Argb*>(bitmap.constScanLine(py))[px];
    app_.study.Point(PointedPixel{Side::B, px, py, colour});
    Position->setText(CursorText(px, py));
    Swatch->SetFillColor(colour, Viewer->ShownPixel(px, py));
    Code->setText(ColorCodeText(colour));
}

void ComparedWindow::Placed() {
    Zoom->setText(Viewer->Bitmap().isNull() ? QString() : ZoomText(Viewer->Placement().Percent()));
    // Zooming or panning moves the photo under a resting pointer without a mouse move, so the
    // pixel now beneath it is read here.
    const QPoint pointer = Viewer->mapFromGlobal(QCursor::pos());
    if (Viewer->rect().contains(pointer))
        ReadPixel(pointer.x(), pointer.y());
}
