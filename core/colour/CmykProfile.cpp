/*
 * Turns an embedded CMYK profile into a reusable LittleCMS transform to sRGB. FromIcc opens and
 * checks the profile and hands out an object only when the transform exists, so Convert and the
 * destructor can count on one.
 */
#include "CmykProfile.h"

#include <cstring>
#include <vector>

#include <lcms2.h>

std::unique_ptr<CmykToSrgb> CmykToSrgb::FromIcc(const QByteArray& icc, QString& description, QString& problem) {
    // Replaces the handler of LittleCMS's default context for the whole process; failures are read
    // from the return values instead.
    cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
    cmsHPROFILE p = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!p) {
        problem = QStringLiteral("profile cannot be read");
        return nullptr;
    }
    char text[256] = {};
    if (cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text) > 0)
        description = QString::fromLatin1(text).trimmed();
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(p) != cmsSigCmykData) {
        problem = QStringLiteral("not a CMYK profile");
    } else {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // BGRA bytes in memory read as 0xAARRGGBB on a little-endian machine.
        transform = cmsCreateTransform(p, TYPE_CMYK_8_REV, srgb, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsCloseProfile(srgb);
        if (!transform)
            problem = QStringLiteral("profile cannot be used");
    }
    // The finished transform no longer needs either profile.
    cmsCloseProfile(p);
    return transform ? std::unique_ptr<CmykToSrgb>(new CmykToSrgb(transform)) : nullptr;
}

CmykToSrgb::~CmykToSrgb() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_)); }

// pixels must hold 4 * count bytes; input and output are the same size.
void CmykToSrgb::Convert(std::uint8_t* pixels, std::int32_t count) const {
    // Through a row of its own: LittleCMS leaves the alpha it has no source for.
    std::vector<std::uint32_t> argb(std::size_t(count), 0xFF000000u);
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), pixels, argb.data(), cmsUInt32Number(count));
    std::memcpy(pixels, argb.data(), argb.size() * 4);
}
