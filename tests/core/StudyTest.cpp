#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "ColourProfile.h"
#include "ImageView.h"
#include "Study.h"

namespace {

QByteArray TestIcc(const char* name) {
    QFile file(QStringLiteral(KELVARO_TEST_DATA "/formats/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// A target chosen after another was let go is judged afresh, even where
// the new one takes the old one's memory: Adobe RGB's green lies outside
// Display P3 and inside Adobe RGB, every time.
TEST(Study, EachTargetGetsItsOwnVerdict) {
    const QByteArray icc = TestIcc("adobe-rgb.icc");
    ASSERT_FALSE(icc.isEmpty());
    QImage green(8, 4, QImage::Format_ARGB32);
    green.fill(0xFF00FF00u);
    Study study;
    const auto profile = ColourProfile::FromIcc(icc);
    QImage shown(green.size(), QImage::Format_ARGB32);
    profile->ToSrgb(ViewOf(green), shown.bits(), shown.bytesPerLine());
    study.OpenA(QStringLiteral("/photos/green.png"), green, shown, profile);
    study.Rebuild();
    for (int round = 0; round < 20; ++round) {
        study.SetGamut(QStringLiteral("display-p3"));
        EXPECT_TRUE(study.GamutText().startsWith(QStringLiteral("Outside Display P3: 100.00% of the pixels")))
            << round << ": " << study.GamutText().toStdString();
        study.SetGamut(QString());
        EXPECT_EQ(study.GamutText(), QString());
        study.SetGamut(QStringLiteral("adobe-rgb"));
        EXPECT_TRUE(study.GamutText().startsWith(QStringLiteral("Outside Adobe RGB (1998): 0.00% of the pixels")))
            << round << ": " << study.GamutText().toStdString();
    }
}
