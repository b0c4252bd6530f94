#pragma once
#include <cstdint>

#include <QString>

inline const QString ProgramName = QStringLiteral("Kelvaro");

QString MainCaption(const QString& photoPath);
QString ImageResolutionText(std::int32_t width, std::int32_t height);
QString FilePositionText(std::int32_t currentIndex, qsizetype listCount);
