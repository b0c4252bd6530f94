#include "ViewTools.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include "AidPictures.h"
#include "AppContext.h"
#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "GridCsv.h"
#include "PhotoLoader.h"
#include "PixelReadout.h"
#include "SceneBuild.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Viewport3D.h"
#include "ViewAids.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/SaveChoice.h"

namespace {

// Drawn over the 3D view, letting the mouse through to it.
class Overlay : public QWidget {
public:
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
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            resize(parentWidget()->size());
        return false;
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace

ViewTools::ViewTools(AppContext& app, Viewport3D* view)
    : QObject(view), app_(app), overlay_(new Overlay(view, [this](QPainter& p) {
          // Painted with every frame of the view beneath (the overlay lets it
          // show through), so the names follow the turning box; the pieces
          // themselves are drawn once.
          const AidSubject subject = Subject();
          for (const AidPiece& piece : pictures_.Pieces(app_.Form4->Scene, subject, overlay_->size(), 1,
                                                        overlay_->devicePixelRatioF()))
              p.drawImage(piece.At, piece.Image);
      })) {
    overlay_->lower();  // under the box that names the shape under the pointer
    connect(view, &Viewport3D::Redrawing, overlay_, [this] {
        if (overlay_->isVisible())
            overlay_->update();
    });
}

void ViewTools::ShowOverlay() {
    const ViewAidOptions& aids = app_.State.Aids;
    overlay_->setVisible(aids.Frame || aids.SizeLegend);
    overlay_->update();
}

AidSubject ViewTools::Subject() const {
    const AppState& s = app_.State;
    return {s.Grid.Space,     s.Grid.Resolution,  s.BuiltScale,           s.BuiltCubes != 0,
            s.Aids.Frame,     s.Aids.SizeLegend,  !s.Region.IsEmpty()};
}

QImage ViewTools::Picture(int factor, bool background) {
    Viewport3D* view = app_.Form4->Viewport3D1;
    const QSize size = view->size() * factor;
    QImage picture = view->Picture(size, background);
    if (picture.isNull())
        throw KelvaroError(QStringLiteral("The 3D view could not be drawn at %1 x %2 pixels. %3")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(view->PictureError()));
    PaintAids(picture, app_.Form4->Scene, Subject(), factor);
    return picture;
}

void ViewTools::SaveView() {
    // After a failed load the shown photo's view is still there to save.
    if (app_.State.ShownPhoto.isEmpty()) {
        app_.dialogs.ShowMessage(app_.Form4, QStringLiteral("There is no view to save before a photo is shown."));
        return;
    }
    const QStringList filters = {
        QStringLiteral("PNG at the window's size (*.png)"), QStringLiteral("PNG at twice the size (*.png)"),
        QStringLiteral("PNG at four times the size (*.png)"),
        QStringLiteral("PNG at the window's size, no background (*.png)"),
        QStringLiteral("PNG at twice the size, no background (*.png)"),
        QStringLiteral("PNG at four times the size, no background (*.png)")};
    QString path = Suggested(app_, QStringLiteral("-3d.png"));
    int filter = 0;
    if (!ChooseFile(app_, app_.Form4, QStringLiteral("Save view as PNG"), filters, QStringLiteral(".png"), path, filter))
        return;
    const BusyCursor busy;
    const int factors[] = {1, 2, 4};
    WritePngFile(Picture(factors[filter % 3], filter < 3), path);
}

void ViewTools::ExportCells() {
    const AppState& s = app_.State;
    // The cells shown are the shown photo's, a failed load or not.
    if (s.ShownPhoto.isEmpty() || s.GridCounts.perCell.empty()) {
        app_.dialogs.ShowMessage(app_.Form1, QStringLiteral("There are no cells to export before a photo is shown."));
        return;
    }
    QString path = Suggested(app_, QStringLiteral("-cells.csv"));
    int filter = 0;
    if (!ChooseFile(app_, app_.Form1, QStringLiteral("Export cells as CSV"), {QStringLiteral("CSV (*.csv)")},
                    QStringLiteral(".csv"), path, filter))
        return;
    std::ostringstream text;
    WriteGridCsv(s.GridCounts, s.Grid.Resolution, text, s.Grid.Space);
    const std::string csv = text.str();
    ReplaceFile(path, QByteArray(csv.data(), qsizetype(csv.size())));
}

void ViewTools::CopyColour() {
    TForm1* f1 = app_.Form1;
    if (app_.State.ShownPhoto.isEmpty()) {
        f1->ShowStatusNotice(QStringLiteral("Nothing copied: there is no photo to read a colour from."));
        return;
    }
    if (!f1->ReadingIsCurrent()) {
        f1->ShowStatusNotice(QStringLiteral("Nothing copied: move the pointer over the photo to read its colour."));
        return;
    }
    QGuiApplication::clipboard()->setText(HexColor(f1->Rectangle1->FillColor()));
}

void ViewTools::FitWholeCube() {
    AppState& s = app_.State;
    if (!s.SceneReady)
        return;
    TForm4* f4 = app_.Form4;
    const QSize size = f4->Viewport3D1->size();
    const BoxFit fit = FitWholeBox(f4->Scene, size.width(), size.height());
    Vec3f& at = f4->Dummy1.Position;
    at = {float(fit.ShiftX), float(fit.ShiftY), float(fit.Distance)};
    {
        const SyncingTrackBarsScope syncing(s);
        f4->TrackBar1->setValue(at.X);
        f4->TrackBar2->setValue(at.Y);
        f4->TrackBar4->setValue(at.Z);
    }
    // The status bar tells the new values at once, paused or not.
    f4->UpdateStatusBarExecute();
    f4->Viewport3D1->Redraw();
}

void ViewTools::SetFrame(bool on) {
    app_.State.Aids.Frame = on;
    app_.Form4->Scene.Frame = on ? FrameEdges() : LineSet();
    app_.Form4->Viewport3D1->Redraw();
    ShowOverlay();
}

void ViewTools::SetFixedBackground(bool on) {
    ViewAidOptions& aids = app_.State.Aids;
    Viewport3D* view = app_.Form4->Viewport3D1;
    if (on == aids.FixedBackground)
        return;
    if (on) {
        int grey = aids.BackgroundGrey;
        if (!app_.dialogs.ChooseGrey(app_.Form1, grey)) {
            app_.Form1->FixedBackgroundItem->setChecked(false);
            return;
        }
        aids.BackgroundGrey = grey;
        // The day-night cycle waits where it is.
        pausedBackground_ = view->Color();
        view->SetColor(GreyOf(grey));
    } else {
        view->SetColor(pausedBackground_);
    }
    aids.FixedBackground = on;
}

void ViewTools::SetSizeLegend(bool on) {
    app_.State.Aids.SizeLegend = on;
    ShowOverlay();
}
