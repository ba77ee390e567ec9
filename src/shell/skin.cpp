/*
 * Writes the game's look into the shared Globals: fonts, row colours, dialog frame, close button,
 * checkbox and toast. The constructor only calls the static apply, which keeps no state, so
 * running it again puts the same values back over any later change.
 */
#include "shell/skin.h"

#include "app/globals.h"
#include "kit/colors.h"

namespace quibbly {

Skin::Skin(Globals& globals) { apply(globals); }

void Skin::apply(Globals& g) {
    using kit::Colors;
    g.defaultFont = 7;
    g.choicesFont = 7;
    g.ttlFont = 8;
    g.rowColors = {Colors::crazylightgray, Colors::superlightgray, Colors::gray, Colors::lightgray};
    // The entries are the colour functions themselves, not their results; the list popups call
    // rowTextColor[0]() while drawing a row.
    g.rowTextColor = {Colors::quibbly_blue, Colors::none, Colors::none};
    g.rowTextColor2 = {Colors::darkgray, Colors::none, Colors::none};
    g.rowTextColor3 = {Colors::gray, Colors::none, Colors::none};
    g.dialogStrokeColor = Colors::quibbly_purplishblue;
    g.dialogFillColor = Colors::white;
    g.dialogStrokeWidth = 3;
    g.closeDialogButton = {"images/x_selected_orange_110.png", 46, 46};
    g.checkbox = {"images/checkmark_selected_110.png", "images/checkmark_unselected_110.png", 39, 39};
    g.toastFontSize = 23;
    g.toastTextColor = Colors::white;
    g.toastFillColor = Colors::verydarkblue;
    g.toastStrokeColor = Colors::verylightblue;
}

}  // namespace quibbly
