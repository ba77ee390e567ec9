#pragma once
// What the kit needs to know about the device. The device profile belongs to the game's
// shell; the game fills this small record from it and hands it to the kit modules that
// choose per-platform values (font table, screen metrics, sounds, toast and log sizes).
#include <cmath>
#include <string>

namespace kit {

struct PlatformFlags {
    bool ios = false;
    bool android = false;
    bool mac = false;
    // The wrist device (model "SM-V700"): toasts and the on-screen log double their size.
    bool isGear = false;
    // Device model name and Apple device generation (0 when not an Apple device).
    std::string model;
    int iVersion = 0;
    // Display size in inches as the platform reports it (Android only; 0 when unknown).
    double displayWidthInches = 0;
    double displayHeightInches = 0;

    // Fills the two sizes from the diagonal and the pixel size, as a platform that reports
    // its display in inches (Android) gives them. Nothing for a size that is not above 0.
    void setReportedDisplay(double diagonalInches, int pixelsWide, int pixelsHigh) {
        if (diagonalInches <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) return;
        const double w = pixelsWide, h = pixelsHigh;
        const double perInch = std::sqrt(w * w + h * h) / diagonalInches;
        displayWidthInches = w / perInch;
        displayHeightInches = h / perInch;
    }
};

}  // namespace kit
