#pragma once
// What the kit needs to know about the device. The device profile belongs to the game's
// shell; the game fills this small record from it and hands it to the kit modules that
// choose per-platform values (font table, screen metrics, sounds, toast and log sizes).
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
};

}  // namespace kit
