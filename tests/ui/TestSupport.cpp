#include "TestSupport.h"

#include <QFile>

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

}  // namespace testsupport
