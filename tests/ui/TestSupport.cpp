/*
 * Shared helpers for the window tests, along with the object that runs the program under test. The
 * helpers make small photos with known colours, send drops and mouse moves straight to widgets,
 * read the X screen and work out where a point of the 3D scene appears. TestProgram builds the
 * application with replaceable dialogs and can restart it within one test. Failures are reported
 * through false, a null image or a (-1, -1) point, so the calling test has to check them.
 */
#include "TestSupport.h"

#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

#include "Unit1.h"
#include "Unit4.h"
#include "platform/Timer.h"

namespace testsupport {

// Offers copy and move with Shift held, for which Qt proposes a move. The window must choose copy
// itself, since a move would allow the source to remove its file. Returns false as soon as the
// window refuses or leaves the action at move.
bool Drop(QWidget* window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction)
        return false;
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Checks the setup itself: unless Qt proposes a move here, a copy at the end would say nothing
    // about the window's choice.
    if (drop.proposedAction() != Qt::MoveAction)
        return false;
    QApplication::sendEvent(window, &drop);
    if (!drop.isAccepted() || drop.dropAction() != Qt::CopyAction)
        return false;
    QCoreApplication::processEvents();  // the photo opens once the drop is over
    return true;
}

// Reads the root window over its own connection, so the result includes everything on the display
// and not just one widget. Without an X server, or with a depth other than 24, the result is a
// null image.
QImage GrabScreen() {
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr),
                                                                           xcb_disconnect);
    if (!c || xcb_connection_has_error(c.get()))
        return QImage();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    if (!screen || screen->root_depth != 24)
        return QImage();
    const xcb_get_image_cookie_t cookie = xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                        screen->width_in_pixels, screen->height_in_pixels, ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(xcb_get_image_reply(c.get(), cookie, nullptr),
                                                                        std::free);
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    // The copy below assumes four bytes per pixel and no padding between rows. For 1920 x 1080
    // that takes 8,294,400 bytes; a shorter reply is refused so that memcpy can't read past its
    // end.
    if (!reply || xcb_get_image_data_length(reply.get()) < w * h * 4)
        return QImage();
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        std::memcpy(picture.scanLine(y), xcb_get_image_data(reply.get()) + std::size_t(y) * w * 4, std::size_t(w) * 4);
        // The byte the display leaves as it comes, as Qt's own pictures have it.
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] |= 0xFF000000u;
    }
    return picture;
}

// Returns the top left corner of the first exact match, searching row by row from the top, or (-1,
// -1). A piece larger than the picture leaves the loops without a pass and so isn't found. Both
// images are brought to one format because whole rows are compared as bytes.
QPoint FindIn(const QImage& picture, const QImage& piece) {
    const QImage whole = picture.convertToFormat(QImage::Format_RGB32), part = piece.convertToFormat(QImage::Format_RGB32);
    const std::size_t rowBytes = std::size_t(part.width()) * 4;
    for (int y = 0; y + part.height() <= whole.height(); ++y)
        for (int x = 0; x + part.width() <= whole.width(); ++x) {
            bool same = true;
            for (int r = 0; r < part.height() && same; ++r)
                same = std::memcmp(whole.constScanLine(y + r) + std::size_t(x) * 4, part.constScanLine(r), rowBytes) == 0;
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

// Replaces a file that already exists. A write that takes fewer bytes than given counts as a
// failure.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool SavePng(const QImage& image, const QString& path) { return image.save(path, "png"); }

QImage Filled(int width, int height, quint32 argb) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(argb);
    return image;
}

// Makes the folder if needed and stops at the first picture that can't be saved, so true means
// that all three are there.
bool SaveRedGreenBlue(const QString& folder) {
    const quint32 colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    const char* names[] = {"a.png", "b.png", "c.png"};
    bool saved = QDir().mkpath(folder);
    for (int i = 0; i < 3 && saved; ++i)
        saved = SavePng(Filled(4, 4, colours[i]), QDir(folder).filePath(QLatin1String(names[i])));
    return saved;
}

// The areas are unequal on purpose of counting: red has 20 x 60 = 1200 pixels, green 30 x 60 =
// 1800, blue and white 30 x 30 = 900 each, 4800 together.
QImage Quarters() {
    QImage image(80, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y, x < 20 ? 0xFFFF0000u : x < 50 ? 0xFF00FF00u : y < 30 ? 0xFF0000FFu : 0xFFFFFFFFu);
    return image;
}

// Stops the animation timer first, then sets the bars. Timer2 has to be switched off after both
// setValue calls, because they are what starts it. The result tells whether the main window
// appeared in time.
bool HoldStill(AppContext* app, int resolution, double scale) {
    app->Form4->Timer1->SetEnabled(false);
    app->Form4->TrackBar3->setValue(resolution);
    app->Form4->TrackBar5->setValue(scale);
    // The track bars' delayed rebuild would come whenever the machine gets to
    // it, before or after the test's own steps: the next rebuild takes them.
    app->Form4->Timer2->SetEnabled(false);
    app->Form1->show();
    return QTest::qWaitForWindowExposed(app->Form1);
}

// Pinhole projection for a camera at Z = -400 with a 45 degree view. It leaves out rotation and
// sideways shift, so the scene must have neither. In an 800 x 800 view with the scene at Z = 400,
// the point (128, 0, -128) has depth 672 and focal length 965.7, so x is 400 + 183.9, cut to 583.
QPoint Projected(const TForm4* f4, double x, double y, double z) {
    const double w = f4->Viewport3D1->width(), h = f4->Viewport3D1->height();
    const double focal = h / 2 / std::tan(22.5 * M_PI / 180);
    const double depth = z + f4->Dummy1.Position.Z + 400;
    return QPoint(int(w / 2 + focal * x / depth), int(h / 2 + focal * y / depth));
}

QPoint CornerOf(const TForm4* f4, quint32 colour) {
    // A channel of 0 maps to -128 and any other value to 128, so this suits pure colours:
    // 0xFF0000FF gives (-128, -128, 128).
    auto at = [](quint32 c, int shift) { return ((c >> shift) & 0xFF) ? 128.0 : -128.0; };
    return Projected(f4, at(colour, 16), at(colour, 8), at(colour, 0));
}

void SaveScreenshot(const QImage& picture, const QString& name) {
    const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
    if (!folder.isEmpty())
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A move with no button held, so it points without turning the scene. The event is handled before
// the function returns.
void MoveOver(TForm4* f4, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), f4->Viewport3D1->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f4->Viewport3D1, &move);
}

}  // namespace testsupport

TestProgram::TestProgram() { Restart(); }

// The program goes first, while the dialogs object it was given still exists.
TestProgram::~TestProgram() { app.reset(); }

// The old program is destroyed before a new one is made, so two are not alive at once. The dialogs
// object is kept, so answers and messages recorded there outlast a restart.
void TestProgram::Restart() {
    app.reset();
    // The pointer away from every window, until a test puts it somewhere.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen->geometry().bottomRight());
    app = std::make_unique<AppContext>(dialogs);
    app->ProgramPath = Path(QStringLiteral("kelvaro"));
    app->DataDir = Path(QStringLiteral("user-data"));
    // Runs after the default paths are set, so a test can change them, and before the forms are
    // created, so they start with its settings.
    if (configure)
        configure(*app);
    app->CreateForms();
}

void TestProgram::Open(const QString& path) {
    // The answer must be in place before the menu item is triggered, because the dialog asks for
    // it during that call.
    dialogs.nextOpen = path;
    app->Form1->MenuItem2->trigger();
}
