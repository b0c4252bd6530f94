#pragma once
#include <cstdint>

#include <QString>

#include "SceneModel.h"

// The three texts of the 3D window's status bar.
QString ViewStatusLabel1(std::int32_t resolution, double scaleValue, const Vec3f& rotation);
QString ViewStatusLabel2();
QString ViewStatusLabel3(double horizontalShift, double verticalShift, double distance);
