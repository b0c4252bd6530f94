#pragma once
#include <cstdint>
#include <memory>

#include <QString>

#include "ImageFitMapper.h"
#include "PixelView.h"

inline constexpr double RotateStep = 2.0;
inline constexpr double ShiftStep = 5.0;
inline constexpr double ShiftLimit = 250.0;
inline constexpr double MaxDistance = 400.0;
inline constexpr double ZoomStep = 5.0;

// The program's state besides the study: the folder's place, the
// animation's and the slide show's parameters, and the readout's colour;
// user-interface thread only. The windows share it and never each other's
// widgets.
struct AppState {
    QString AppDir;
    std::unique_ptr<ImageFitMapper> ImageFit;
    std::int32_t CurrentIndex = 0;
    // Navigation > Browse every photo format: the folder's list holds every
    // format the program reads, not only the five described endings.
    bool BrowseEveryFormat = false;
    bool SyncingTrackBars = false;
    bool AnimationPaused = false;
    std::int32_t DayNightSpeed = 1;
    // The Parameters window's rotation speeds about X, Y and Z, which the 3D
    // window's tick turns by, and its slide-show time-out in seconds.
    double SpeedX = 0, SpeedY = 0, SpeedZ = 0;
    double SlideShowTimeout = 5;
    // The colour of interest: the last pixel the readout read (its fill
    // colour, black at start), whose shape blinks; and whether that reading
    // is of the photo shown, under the pointer now.
    Argb ColourOfInterest = 0xFF000000u;
    bool ReadingIsCurrent = false;
};

// Brackets a write into one of the 3D window's mirroring track bars, so that
// its change handler leaves the scene alone; cleared even if the write throws.
class SyncingTrackBarsScope {
public:
    explicit SyncingTrackBarsScope(AppState& state) : state_(state) { state_.SyncingTrackBars = true; }
    ~SyncingTrackBarsScope() { state_.SyncingTrackBars = false; }
    SyncingTrackBarsScope(const SyncingTrackBarsScope&) = delete;
    SyncingTrackBarsScope& operator=(const SyncingTrackBarsScope&) = delete;

private:
    AppState& state_;
};
