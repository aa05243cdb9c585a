/*
 * Builds the colour submenu and turns a chosen id back into its colour, both by the rule that id
 * 100 + i stands for palette entry i.
 */
#include "nq/ui/lanes/TrackColourMenu.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/tracks/TrackInfo.h"

namespace nq::ui
{
namespace
{
std::unique_ptr<juce::Drawable> makeSwatch (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics (image).fillAll (colour);
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}
} // namespace

juce::PopupMenu makeTrackColourMenu (std::optional<juce::Colour> ticked)
{
    const auto& palette = services::trackPalette();
    juce::PopupMenu menu;

    // Needs a palette of at least 16 entries.
    for (int i = 0; i < 16; ++i)
    {
        juce::PopupMenu::Item item (plugins::i18n::numbered ("Color {number}", i + 1));
        item.itemID = firstColourItemId + i;
        item.isTicked = ticked.has_value() && palette[i] == *ticked;
        item.image = makeSwatch (palette[i]);
        menu.addItem (std::move (item));
    }

    return menu;
}

juce::Colour trackColourForItem (int itemId)
{
    const auto& palette = services::trackPalette();
    // The modulo keeps large ids inside the palette: with 16 entries 103 gives entry 3 and 117
    // entry 1. Callers pass ids from 100 up.
    return palette[(itemId - firstColourItemId) % palette.size()];
}
} // namespace nq::ui
