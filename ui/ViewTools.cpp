/*
 * Carries out the menu's tools for the 3D view: pictures and cells written to files, the box
 * fitted to the window, and the aids switched on and off. The aids' settings live in the shared
 * study, and Subject() gathers from it what the lettering depends on. That one description feeds
 * two paths: the overlay paints it over the live view after each Redrawing signal, while Picture()
 * has it painted into the image that is saved. The switches therefore write the study first and
 * refresh the view or the overlay afterwards.
 */
#include "ViewTools.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QApplication>
#include <QPainter>

#include "AidPictures.h"
#include "ProgramContext.h"
#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "GridCsv.h"
#include "PhotoLoader.h"
#include "SceneBuild.h"
#include "Viewport3D.h"
#include "ViewAids.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/SaveChoice.h"
#include "platform/TrackBar.h"

namespace {

// Drawn over the 3D view, letting the mouse through to it.
class Overlay : public QWidget {
public:
    // The overlay is a child of the view, which thus deletes it, and it stays hidden until
    // ShowOverlay() finds an aid switched on. The event filter is needed because no layout sizes
    // it.
    Overlay(QWidget* view, std::function<void(QPainter&)> paint) : QWidget(view), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        view->installEventFilter(this);
        resize(view->size());
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p);
    }
    // Returning false passes the event on, so the view still handles its own resize.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            resize(parentWidget()->size());
        return false;
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace

ViewTools::ViewTools(ProgramContext& app, Viewport3D* view, Bars bars)
    : QObject(view), app_(app), view_(view), bars_(bars), overlay_(new Overlay(view, [this](QPainter& p) {
          // Painted with every frame of the view beneath (the overlay lets it
          // show through), so the names follow the turning box; the pieces
          // themselves are drawn once.
          const AidSubject subject = Subject();
          for (const AidPiece& piece : pictures_.Pieces(app_.study.Scene(), subject, overlay_->size(), 1,
                                                        overlay_->devicePixelRatioF()))
              p.drawImage(piece.At, piece.Image);
      })) {
    overlay_->lower();  // under the box that names the shape under the pointer
    // With overlay_ as the receiver, the connection ends when the overlay is destroyed.
    connect(view, &Viewport3D::Redrawing, overlay_, [this] {
        if (overlay_->isVisible())
            overlay_->update();
    });
}

// The axis names and the legend share one overlay, so it is hidden only when both are off. The
// update is needed when it stays visible: with the legend on, switching the frame off changes no
// visibility, and the names would otherwise remain painted.
void ViewTools::ShowOverlay() {
    const ViewAidOptions& aids = app_.study.Aids();
    overlay_->setVisible(aids.Frame || aids.SizeLegend);
    overlay_->update();
}

AidSubject ViewTools::Subject() const {
    const Study& s = app_.study;
    return {s.Grid().Space, s.Grid().Resolution, s.BuiltScale(),      s.BuiltCubes() != 0,
            s.Aids().Frame, s.Aids().SizeLegend, !s.A().Region.IsEmpty()};
}

// The scene and its aids get the same factor, so the lettering keeps its proportion to the box: a
// view of 800 x 600 at factor 2 gives 1600 x 1200.
QImage ViewTools::Picture(int factor, bool background) {
    const QSize size = view_->size() * factor;
    QImage picture = view_->Picture(size, background);
    if (picture.isNull())
        throw KelvaroError(QStringLiteral("The 3D view could not be drawn at %1 x %2 pixels. %3")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(view_->PictureError()));
    PaintAids(picture, app_.study.Scene(), Subject(), factor);
    return picture;
}

void ViewTools::SaveView() {
    // After a failed load the shown photo's view is still there to save.
    if (app_.study.A().Path.isEmpty()) {
        app_.dialogs.ShowMessage(view_->window(), QStringLiteral("There is no view to save before a photo is shown."));
        return;
    }
    // The order carries meaning: the index chosen gives both the size and the background below.
    // The first three keep the background, the last three repeat the same sizes without it.
    const QStringList filters = {
        QStringLiteral("PNG at the window's size (*.png)"), QStringLiteral("PNG at twice the size (*.png)"),
        QStringLiteral("PNG at four times the size (*.png)"),
        QStringLiteral("PNG at the window's size, no background (*.png)"),
        QStringLiteral("PNG at twice the size, no background (*.png)"),
        QStringLiteral("PNG at four times the size, no background (*.png)")};
    QString path = Suggested(app_, QStringLiteral("-3d.png"));
    int filter = 0;
    if (!ChooseFile(app_, view_->window(), QStringLiteral("Save view as PNG"), filters, QStringLiteral(".png"), path, filter))
        return;
    const BusyCursor busy;
    const int factors[] = {1, 2, 4};
    // Filter 4, for example, gives 4 % 3 = 1 and so factor 2, and as 4 is not below 3 the
    // background is left out.
    WritePngFile(Picture(factors[filter % 3], filter < 3), path);
}

void ViewTools::ExportCells() {
    const Study& s = app_.study;
    // The cells shown are the shown photo's, a failed load or not. The
    // questions belong to the main window, whose menu asked.
    QWidget* main = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
    if (s.A().Path.isEmpty() || s.GridCounts().perCell.empty()) {
        app_.dialogs.ShowMessage(main, QStringLiteral("There are no cells to export before a photo is shown."));
        return;
    }
    QString path = Suggested(app_, QStringLiteral("-cells.csv"));
    int filter = 0;
    if (!ChooseFile(app_, main, QStringLiteral("Export cells as CSV"), {QStringLiteral("CSV (*.csv)")},
                    QStringLiteral(".csv"), path, filter))
        return;
    // The whole text is made in memory before ReplaceFile is called, so an exception while the
    // rows are written comes before the file is replaced.
    std::ostringstream text;
    WriteGridCsv(s.GridCounts(), s.Grid().Resolution, text, s.Grid().Space);
    const std::string csv = text.str();
    ReplaceFile(path, QByteArray(csv.data(), qsizetype(csv.size())));
}

// Places the scene so that the whole box fits the view's present size; it does nothing until the
// scene is ready. The size is read only here, so a later resize does not fit the box again.
void ViewTools::FitWholeCube() {
    if (!app_.study.SceneReady())
        return;
    const QSize size = view_->size();
    SceneModel& scene = app_.study.Scene();
    const BoxFit fit = FitWholeBox(scene, size.width(), size.height());
    Vec3f& at = scene.Dummy1.Position;
    at = {float(fit.ShiftX), float(fit.ShiftY), float(fit.Distance)};
    {
        // The scene's position is written first and the bars then follow it. The scope closes
        // before ViewMoved is emitted, so whoever listens runs with the syncing over.
        const SyncingTrackBarsScope syncing(app_.State);
        bars_.Shift->setValue(at.X);
        bars_.Rise->setValue(at.Y);
        bars_.Distance->setValue(at.Z);
    }
    // The status bar tells the new values at once, paused or not.
    emit ViewMoved();
    view_->Redraw();
}

// The frame has two parts: its lines belong to the scene, its axis names to the overlay. An empty
// LineSet takes the lines away, and ShowOverlay() brings the names into step.
void ViewTools::SetFrame(bool on) {
    app_.study.Aids().Frame = on;
    app_.study.Scene().Frame = on ? FrameEdges() : LineSet();
    view_->Redraw();
    ShowOverlay();
}

bool ViewTools::SetFixedBackground(bool on) {
    ViewAidOptions& aids = app_.study.Aids();
    // Switching on twice must stop here: a second pass would store the fixed grey as the paused
    // colour, and the colour to return to would be lost.
    if (on == aids.FixedBackground)
        return true;
    if (on) {
        // The dialog works on a copy, so a cancelled choice returns with the stored grey, the
        // view's colour and the flag as they were.
        int grey = aids.BackgroundGrey;
        if (!app_.dialogs.ChooseGrey(QApplication::activeWindow(), grey))
            return false;
        aids.BackgroundGrey = grey;
        // The day-night cycle waits where it is.
        pausedBackground_ = view_->Color();
        view_->SetColor(GreyOf(grey));
    } else {
        view_->SetColor(pausedBackground_);
    }
    aids.FixedBackground = on;
    return true;
}

// The legend is painted by the overlay alone, so the scene needs no redraw.
void ViewTools::SetSizeLegend(bool on) {
    app_.study.Aids().SizeLegend = on;
    ShowOverlay();
}
