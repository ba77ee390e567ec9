#pragma once
// The look that the game gives to the kit's widgets. The game's skin module fills one Skin
// (it lives in the game's globals); kit modules keep a const reference and read it at the
// moment they draw, never at construction, because the skin is filled after the kit loads.
// The defaults here are neutral; the toast fields are optional because the toast falls
// back to built-in values derived from its font size when the skin leaves them unset.
#include <array>
#include <optional>
#include <string>

#include "kit/colors.h"

namespace kit {

struct Skin {
    // Entries of the font table.
    int defaultFont = 0;
    int choicesFont = 0;
    int ttlFont = 0;

    // List rows: odd row, even row, touched row, divider line.
    std::array<NamedColor, 4> rowColors{Colors::white, Colors::white, Colors::lightgray, Colors::gray};
    // Row texts: fill, emboss highlight, emboss shadow.
    std::array<NamedColor, 3> rowTextColor{Colors::black, Colors::none, Colors::none};
    std::array<NamedColor, 3> rowTextColor2{Colors::black, Colors::none, Colors::none};
    std::array<NamedColor, 3> rowTextColor3{Colors::black, Colors::none, Colors::none};

    // Popups.
    NamedColor dialogStrokeColor = Colors::gray;
    NamedColor dialogFillColor = Colors::white;
    double dialogStrokeWidth = 1;
    struct ImageButton {
        std::string file;  // "" when the skin gives none
        double width = 0, height = 0;
    };
    ImageButton closeDialogButton;
    struct CheckBox {
        std::string onFile, offFile;
        double width = 0, height = 0;
    };
    CheckBox checkbox;

    // Toasts.
    std::optional<double> toastFontSize;
    std::optional<NamedColor> toastTextColor;
    std::optional<NamedColor> toastFillColor;
    std::optional<double> toastStrokeWidth;
    std::optional<NamedColor> toastStrokeColor;
    std::optional<double> toastPosition;  // distance of the toast's centre below the screen top
    std::optional<double> toastCornerRadius;
};

}  // namespace kit
