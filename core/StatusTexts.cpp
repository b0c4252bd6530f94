#include "StatusTexts.h"

QString MainCaption(const QString& photoPath) {
    return ProgramName + QStringLiteral(" - ") + photoPath;
}

QString ImageResolutionText(std::int32_t width, std::int32_t height) {
    return QStringLiteral("Image resolution: %1x%2").arg(width).arg(height);
}

QString FilePositionText(std::int32_t currentIndex, qsizetype listCount) {
    return QStringLiteral("File %1 from %2").arg(currentIndex + 1).arg(listCount);
}
