#pragma once
#include <QByteArray>
#include <QImage>

namespace jpegfiles {

enum class Colours { Rgb, Grey, Cmyk, Ycck };

// How a test JPEG is encoded.
struct Encoding {
    Colours colours = Colours::Rgb;
    int hSampling = 2, vSampling = 2;  // of the first component; 1,1 is 4:4:4
    bool progressive = false;
    int restartRows = 0;  // a restart marker every so many MCU rows; 0: none
    int quality = 90;
    QByteArray icc;  // an ICC profile to carry in APP2 markers; none when empty
};

// Encodes the picture with libjpeg as asked (CMYK from the inverted RGB, K
// from the darkest channel).
QByteArray Encode(const QImage& picture, const Encoding& encoding);

// A CMYK or YCCK JPEG's samples as libjpeg decodes them, four bytes a
// pixel, row after row, as stored (inverted, as Adobe's files are).
QByteArray DecodeCmyk(const QByteArray& jpeg);

// A picture with smooth gradients, edges and noise, as photos have.
QImage PhotoLike(int width, int height, unsigned seed = 3);

}  // namespace jpegfiles
