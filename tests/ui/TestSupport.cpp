#include "TestSupport.h"

#include <QFile>

#include "Unit1.h"

namespace testsupport {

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

QImage Quarters() {
    QImage image(80, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y, x < 20 ? 0xFFFF0000u : x < 50 ? 0xFF00FF00u : y < 30 ? 0xFF0000FFu : 0xFFFFFFFFu);
    return image;
}

}  // namespace testsupport

TestProgram::TestProgram() { Restart(); }

TestProgram::~TestProgram() { app.reset(); }

void TestProgram::Restart() {
    app.reset();
    app = std::make_unique<AppContext>(dialogs);
    app->ProgramPath = Path(QStringLiteral("kelvaro"));
    app->DataDir = Path(QStringLiteral("user-data"));
    if (configure)
        configure(*app);
    app->CreateForms();
}

void TestProgram::Open(const QString& path) {
    dialogs.nextOpen = path;
    app->Form1->MenuItem2->trigger();
}
