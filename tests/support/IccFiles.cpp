#include "IccFiles.h"

#include <algorithm>
#include <cmath>

#include <lcms2.h>

namespace iccfiles {

namespace {

void Describe(cmsHPROFILE p, const QString& description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description.toLatin1().constData());
    cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

// A profile of the class and colours given whose AToB0 is a lookup of
// points a side into CIELAB, filled by the sampler; and a BToA0 back, where
// a backward sampler is given.
QByteArray TableProfile(cmsColorSpaceSignature space, int channels, int points, cmsSAMPLER16 sampler, void* cargo,
                        const QString& description, cmsSAMPLER16 backward = nullptr) {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, channels == 4 ? cmsSigOutputClass : cmsSigInputClass);
    cmsSetColorSpace(p, space);
    cmsSetPCS(p, cmsSigLabData);
    cmsSetHeaderRenderingIntent(p, INTENT_RELATIVE_COLORIMETRIC);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, cmsUInt32Number(channels), 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points), cmsUInt32Number(channels), 3, nullptr);
    cmsStageSampleCLut16bit(table, sampler, cargo, 0);
    // As the tag's type wants it: curves, the table, curves (here all straight).
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(channels), nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, table);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    if (backward) {
        // From CIELAB back to the device: what makes it a printer's.
        cmsPipeline* back = cmsPipelineAlloc(nullptr, 3, cmsUInt32Number(channels));
        cmsStage* inverse = cmsStageAllocCLut16bit(nullptr, 33, 3, cmsUInt32Number(channels), nullptr);
        cmsStageSampleCLut16bit(inverse, backward, cargo, 0);
        cmsPipelineInsertStage(back, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineInsertStage(back, cmsAT_END, inverse);
        cmsPipelineInsertStage(back, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(channels), nullptr));
        cmsWriteTag(p, cmsSigBToA0Tag, back);
        cmsPipelineFree(back);
    }
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    Describe(p, description);
    return Saved(p);
}

// Linear sRGB through sRGB's matrix (D50, as the connection space wants it)
// into CIELAB, encoded.
void EncodeLinearSrgb(const double rgb[3], cmsUInt16Number out[3]) {
    const cmsCIEXYZ xyz{0.4360747 * rgb[0] + 0.3850649 * rgb[1] + 0.1430804 * rgb[2],
                        0.2225045 * rgb[0] + 0.7168786 * rgb[1] + 0.0606169 * rgb[2],
                        0.0139322 * rgb[0] + 0.0971045 * rgb[1] + 0.7141733 * rgb[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    cmsFloat2LabEncoded(out, &lab);
}

}  // namespace

QByteArray Saved(void* profile) {
    auto* p = static_cast<cmsHPROFILE>(profile);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

QByteArray Wide(const QString& description) {
    const cmsCIExyY d50{0.3457, 0.3585, 1};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&d50, &primaries, curves);
    cmsFreeToneCurve(gamma);
    Describe(p, description);
    return Saved(p);
}

QByteArray AsTable(const QByteArray& matrixProfile, const QString& description) {
    cmsHPROFILE rgb = cmsOpenProfileFromMem(matrixProfile.constData(), cmsUInt32Number(matrixProfile.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(rgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
    const QByteArray table = TableProfile(
        cmsSigRgbData, 3, 33,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* t) -> cmsInt32Number {
            cmsDoTransform(static_cast<cmsHTRANSFORM>(t), in, out, 1);
            return 1;
        },
        toLab, description);
    cmsDeleteTransform(toLab);
    return table;
}

QByteArray Grey(double gamma, const QString& description) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    Describe(p, description);
    return Saved(p);
}

QByteArray Cmyk(const QString& description) {
    return TableProfile(
        cmsSigCmykData, 4, 9,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
            const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
            // Linear light of each channel after the inks: dots that spread
            // (coverage v^0.6), each ink taking some of its neighbours' light,
            // a black that leaves a twentieth.
            auto light = [&](double own, double other1, double other2) {
                auto dot = [](double v) { return std::pow(v, 0.6); };
                return std::pow((1 - dot(own)) * (1 - 0.3 * dot(other1)) * (1 - 0.2 * dot(other2)) * (1 - 0.95 * dot(k)), 2.2);
            };
            const double rgb[3] = {light(c, m, y), light(m, y, c), light(y, c, m)};
            EncodeLinearSrgb(rgb, out);
            return 1;
        },
        nullptr, description);
}

// A printer's CMYK profile both ways: each ink takes its channel's light
// from a paper that reflects 90% down to 6% under full ink (black: all
// three); its gamut is a cube within sRGB's.
QByteArray PrinterCmyk(const QString& description) {
    constexpr double Dark = 0.06, Span = 0.84;
    return TableProfile(
        cmsSigCmykData, 4, 9,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
            const double k = in[3] / 65535.0;
            double rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = Dark + Span * std::pow((1 - in[i] / 65535.0) * (1 - k), 2.2);
            EncodeLinearSrgb(rgb, out);
            return 1;
        },
        nullptr, description,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
            cmsCIELab lab;
            cmsLabEncoded2Float(&lab, in);
            cmsCIEXYZ xyz;
            cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
            // The inverse of sRGB's matrix (D50).
            const double rgb[3] = {3.1338561 * xyz.X - 1.6168667 * xyz.Y - 0.4906146 * xyz.Z,
                                   -0.9787684 * xyz.X + 1.9161415 * xyz.Y + 0.0334540 * xyz.Z,
                                   0.0719453 * xyz.X - 0.2289914 * xyz.Y + 1.4052427 * xyz.Z};
            for (int i = 0; i < 3; ++i) {
                const double v = std::pow(std::clamp((rgb[i] - Dark) / Span, 0.0, 1.0), 1 / 2.2);
                out[i] = cmsUInt16Number(std::lround((1 - v) * 65535));
            }
            out[3] = 0;
            return 1;
        });
}

}  // namespace iccfiles
