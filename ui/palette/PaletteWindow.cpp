/*
 * Shows the photo's main colours as clickable swatches and exports them. When the window is shown
 * or the grid rebuilt, Refresh has the study count the distinct colours if they are out of date,
 * Cluster reduces them to the number in the spin box, and ShowSwatches makes a widget for each
 * result. A new number runs only the last two steps. The palette stays in the study, and a
 * swatch's click handler knows just an index into it, so the widgets must be made anew after each
 * clustering.
 */
#include "PaletteWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ProgramContext.h"
#include "ColorSwatch.h"
#include "FileWriter.h"
#include "PhotoLoader.h"
#include "PixelReadout.h"
#include "StatusTexts.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/SaveChoice.h"
#include "platform/WorkNotice.h"
#include "platform/ScreenFit.h"

namespace {

// One swatch: its colour, code, share and Oklch values; a click is passed on.
class SwatchView : public QFrame {
public:
    // The callback runs on a left click and gets true when Shift is held.
    SwatchView(const Swatch& swatch, std::function<void(bool)> clicked, QWidget* parent)
        : QFrame(parent), clicked_(std::move(clicked)) {
        setFrameShape(QFrame::StyledPanel);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* colour = new ColorSwatch(this);
        // The alpha byte is set here, so the swatch is filled opaque.
        colour->SetFillColor(0xFF000000u | swatch.colour);
        colour->setMinimumSize(64, 48);
        // Mouse events pass through the colour and the labels to this frame, so a click anywhere
        // on the swatch counts.
        colour->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(colour, 1);
        const QString code = HexColor(swatch.colour);
        // The share is a fraction: 0.1234 is shown as 12.34%.
        for (const QString& text :
             {code, QString::number(swatch.share * 100, 'f', 2) + QLatin1Char('%'),
              QStringLiteral("L %1  C %2  h %3\u00B0")
                  .arg(QString::number(swatch.L, 'f', 2), QString::number(swatch.C, 'f', 3),
                       QString::number(swatch.h, 'f', 0))}) {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignHCenter);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(label);
        }
        setToolTip(code);
        auto* copy = new QAction(QStringLiteral("Copy %1").arg(code), this);
        connect(copy, &QAction::triggered, this, [code] { QGuiApplication::clipboard()->setText(code); });
        addAction(copy);
        // With this policy Qt builds the context menu from the widget's own actions, here the copy
        // action.
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press dragged off the swatch before release does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            clicked_(event->modifiers() & Qt::ShiftModifier);
    }

private:
    std::function<void(bool)> clicked_;
};

}  // namespace

PaletteWindow::PaletteWindow(ProgramContext& app, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), size_(new QSpinBox(this)), summary_(new QLabel(this)),
      scroll_(new QScrollArea(this)), strip_(nullptr) {
    setWindowTitle(QStringLiteral("Main colours"));
    resize(820, 240);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    menu_ = bar->addMenu(QStringLiteral("Palette"));
    for (const PaletteFormat format : {PaletteFormat::Gpl, PaletteFormat::Css, PaletteFormat::Json}) {
        QAction* item = menu_->addAction(QStringLiteral("Export as %1...").arg(QLatin1String(InfoOf(format).title)));
        connect(item, &QAction::triggered, this,
                [this, format] { RunGuarded(app_.dialogs, this, [&] { Export(format); }); });
    }
    layout->setMenuBar(bar);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Colours:"), this));
    size_->setRange(MinPaletteSize, MaxPaletteSize);
    // Set before valueChanged is connected, so filling in the default starts no clustering.
    size_->setValue(DefaultPaletteSize);
    top->addWidget(size_);
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(summary_, 1);
    layout->addLayout(top);
    auto* swatches = new QWidget;
    strip_ = new QGridLayout(swatches);
    strip_->setSpacing(6);
    strip_->setContentsMargins(0, 0, 0, 0);
    strip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the widget, which already has its layout, as Qt requires
    // for it to be shown properly.
    scroll_->setWidget(swatches);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Sideways scrolling is never needed, as PlaceSwatches wraps the swatches to the width.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_, 1);
    connect(size_, &QSpinBox::valueChanged, this, [this] {
        RunGuarded(app_.dialogs, this, [this] {
            Cluster();
            ShowSwatches();
        });
    });
    connect(&app_.study, &Study::Rebuilt, this, [this] { RunGuarded(app_.dialogs, this, [this] { GridRebuilt(); }); });
}

QList<QWidget*> PaletteWindow::Swatches() const { return swatches_; }

void PaletteWindow::GridRebuilt() {
    // A hidden window skips the work; showEvent catches up.
    if (isVisible())
        Refresh();
}

void PaletteWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RunGuarded(app_.dialogs, this, [this] { Refresh(); });
}

const Palette& PaletteWindow::Colours() const { return app_.study.MainColours(); }

// The distinct colours again only for another photo or region.
void PaletteWindow::Refresh() {
    Study& study = app_.study;
    // Current colours mean the swatches on show still hold, so showing the window again costs
    // nothing.
    if (study.DistinctIsCurrent())
        return;
    const BusyCursor busy;
    // Must come before Cluster, which works on these colours; the summary also reads their number.
    study.CountDistinct();
    const StudiedPhoto& a = study.A();
    summary_->setText(a.Pixels.isNull() ? QStringLiteral("No photo yet.")
                                        : QStringLiteral("Of %1: %2 distinct colours")
                                              .arg(a.Region.IsEmpty() ? QStringLiteral("the photo")
                                                                      : QStringLiteral("the ") + RegionText(a.Region).toLower())
                                              .arg(study.Distinct().size()));
    Cluster();
    ShowSwatches();
}

void PaletteWindow::Cluster() {
    const BusyCursor busy;
    const WorkNotice notice({summary_}, QStringLiteral("Finding the main colours"));
    app_.study.FindMainColours(size_->value());
}

void PaletteWindow::ShowSwatches() {
    // The old widgets go first, as their handlers carry indices into the palette before.
    qDeleteAll(swatches_);
    swatches_.clear();
    const Palette& palette = app_.study.MainColours();
    for (int i = 0; i < int(palette.swatches.size()); ++i) {
        auto* swatch = new SwatchView(
            palette.swatches[i],
            [this, i](bool shift) { RunGuarded(app_.dialogs, this, [&] { SwatchClicked(i, shift); }); },
            scroll_->widget());
        swatches_.append(swatch);
    }
    PlaceSwatches();
    // Shown now, not when the layout gets round to it: the next frame has them.
    for (QWidget* swatch : swatches_)
        swatch->show();
    // Taller for more rows, as far as the screen has room; beyond, the rows scroll.
    if (isVisible() && !swatches_.empty()) {
        const QRect screen = this->screen()->availableGeometry();
        // The height at which all rows fit without scrolling. A window 240 high with a viewport of
        // 180 and rows needing 320 wants 240 + 320 - 180 = 380.
        const int wanted = height() + strip_->sizeHint().height() - scroll_->viewport()->height();
        // The title bar and borders need room too: a screen 1040 high and a frame 30 taller than
        // the window leave 1010.
        const int room = screen.height() - (frameGeometry().height() - height());
        if (wanted > height()) {
            // Taking the larger of room and the present height means the window is never shrunk
            // here.
            resize(width(), std::min(wanted, std::max(room, height())));
            // The window grows downwards from where it stands, so its lower edge may have passed
            // the screen's.
            KeepOnScreen(this);
        }
    }
}

void PaletteWindow::PlaceSwatches() {
    if (swatches_.empty())
        return;
    // The first swatch's width stands for all of them.
    const int cell = swatches_.front()->sizeHint().width() + strip_->spacing();
    // The scroll bar's width is set aside even while it is hidden, so its appearing does not cover
    // the last column.
    const int width = scroll_->viewport()->width() - scroll_->verticalScrollBar()->sizeHint().width();
    // The last column needs no spacing after it, so one spacing is added to the width. With
    // swatches of 124, spacing 6 and width 774, (774 + 6) / 130 gives 6 columns; 774 / 130 would
    // give 5. At least one column is kept, which also keeps the division below from being by zero.
    const int columns = std::max(1, (width + strip_->spacing()) / cell);
    // All are taken out before any is put back, so no two share a cell on the way. With 6 columns,
    // swatch 7 then lands in row 1, column 1.
    for (QWidget* swatch : swatches_)
        strip_->removeWidget(swatch);
    for (int i = 0; i < int(swatches_.size()); ++i)
        strip_->addWidget(swatches_[i], i / columns, i % columns);
}

void PaletteWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceSwatches();
}

void PaletteWindow::SwatchClicked(int i, bool shift) {
    // Public callers may pass any index; one outside the present palette is ignored.
    if (i < 0 || i >= int(app_.study.MainColours().swatches.size()))
        return;
    if (app_.study.SceneReady())
        app_.study.MarkColours(app_.study.SwatchColours(i), shift);
}

void PaletteWindow::Export(PaletteFormat format) {
    const Palette& palette = app_.study.MainColours();
    if (palette.swatches.empty()) {
        app_.dialogs.ShowMessage(this, QStringLiteral("There are no main colours to export before a photo is shown."));
        return;
    }
    const QString ending = QLatin1String(InfoOf(format).ending);
    QString path = Suggested(app_, QStringLiteral("-palette") + ending);
    int filter = 0;
    const QString title = QLatin1String(InfoOf(format).title);
    // Giving up the choice of file leaves before anything is written.
    if (!ChooseFile(app_, this, QStringLiteral("Export palette as %1").arg(title),
                    {QStringLiteral("%1 (*%2)").arg(title, ending)}, ending, path, filter))
        return;
    // The source name passed along is the file name of the photo the distinct colours were counted
    // from, without its folder.
    const std::string text = PaletteText(palette, format, QFileInfo(app_.study.DistinctOf()).fileName());
    ReplaceFile(path, QByteArray(text.data(), qsizetype(text.size())));
}
