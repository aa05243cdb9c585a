/*
 * Draws the page, its list rows, the sidebar and the tag chips, and finds which sidebar row or
 * chip was clicked. Drawing works from what refresh and resized have prepared and changes no
 * state. The sidebar computes row places afresh in paint and in mouseDown, so both must add the
 * same heights, whereas the chips store their bounds in layOut for both uses. A click ends in a
 * callback that usually rebuilds the very rows or chips being searched, which is why both handlers
 * copy what they need and return at once.
 */
#include "nq/wave/ui/Brand.h"
#include "nq/wave/ui/PresetBrowser.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;
using plugins::ui::makeFont;

// Shared by Sidebar::paint and Sidebar::mouseDown; a different step in either would make clicks
// land on the wrong row.
constexpr int headerRowHeight = 26;
constexpr int rowHeight = 20;
} // namespace

void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    const auto d = details.toFloat();
    g.setColour (theme::backgroundPanel);
    g.fillRoundedRectangle (d, 4.0f);
    g.setColour (theme::borderSubtle);
    // Moving the outline in by half a pixel centres the 1 pixel line on whole pixels, so it stays
    // sharp and inside the panel.
    g.drawRoundedRectangle (d.getX() + 0.5f, d.getY() + 0.5f, d.getWidth() - 1.0f, d.getHeight() - 1.0f, 4.0f, 1.0f);

    const int ix = details.getX() + 10;
    const int iw = std::max (details.getWidth() - 20, 0);
    int y = details.getY() + 8;
    const auto entry = currentEntry();

    g.setFont (makeFont (15.0f, juce::Font::bold));
    g.setColour (theme::textPrimary);
    // The 74 pixels keep the name clear of the close button: the text ends 84 pixels before the
    // panel's right edge, and the button starts at 78.
    g.drawText (entry ? entry->name : juce::translate ("(no preset)"), ix, y, std::max (iw - 74, 0), 22,
                juce::Justification::centredLeft, true);
    y += 22;

    // At a width of 170 the 10 pixel margins leave 150, exactly the logo's width. The logo comes
    // before the check for an entry, so it also appears when no preset is loaded.
    if (details.getWidth() > 169 && details.getHeight() > 329)
    {
        const int bandHeight = std::min (details.getHeight() - 38, 104);
        const int bandBottom = details.getBottom() - 32;
        // The band ends 32 pixels above the panel's bottom, leaving room for the footer. For a
        // panel at x 760, y 6, sized 232 by 588, it spans y 458 to 562, and the logo sits centred
        // in it at 801, 462.
        const juce::Rectangle<int> band { ix, bandBottom - bandHeight, iw, bandHeight };
        drawBrandLogo (
            g, { band.getX() + (band.getWidth() - 150) / 2, band.getY() + (band.getHeight() - 96) / 2, 150, 96 });
    }
    if (!entry)
        return;

    g.setFont (makeFont (11.5f));
    g.setColour (entry->factory ? theme::textSecondary : theme::accent);
    // The two escaped bytes are a middle dot in UTF-8, and fromUTF8 is needed because a plain char
    // literal is taken as ASCII.
    g.drawText (juce::translate (entry->category) + juce::String::fromUTF8 ("  \xc2\xb7  ") +
                    juce::translate (entry->factory ? "Factory" : "Your own"),
                ix, y, iw, 18, juce::Justification::centredLeft, true);
    y += 18;
    g.setColour (theme::textSecondary);
    // Room for two lines; the fixed step of 34 plus 6 keeps the macros in place however many tags
    // there are.
    g.drawFittedText (shownTags (entry->tags), ix, y, iw, 34, juce::Justification::topLeft, 2);
    y += 34 + 6;
    g.setFont (makeFont (10.5f, juce::Font::bold));
    g.setColour (theme::textDisabled);
    g.drawText (juce::translate ("Macros").toUpperCase(), ix, y, iw, 16, juce::Justification::centredLeft, false);
    y += 16;
    for (int m = 0; m < 4; ++m)
    {
        // An empty name means the macro is unused: it still takes its line, dimmed and marked as
        // free, so the block keeps its height of 76.
        const auto& caption = entry->macroNames[static_cast<size_t> (m)];
        g.setFont (makeFont (11.0f, juce::Font::bold));
        g.setColour (caption.isNotEmpty() ? theme::accent : theme::textDisabled);
        g.drawText ("M" + juce::String (m + 1), ix, y, 28, 19, juce::Justification::centredLeft, false);
        g.setFont (makeFont (12.0f));
        g.setColour (caption.isNotEmpty() ? theme::textPrimary : theme::textDisabled);
        g.drawText (caption.isNotEmpty() ? juce::translate (caption) : juce::translate ("free"), ix + 28, y,
                    std::max (iw - 28, 0), 19, juce::Justification::centredLeft, true);
        y += 19;
    }
    g.setFont (makeFont (10.5f));
    g.setColour (theme::textDisabled);
    // Named placeholders let a translation put the two numbers in another order.
    const auto footer = plugins::i18n::format (
        juce::translate ("{shown} of {total} presets"),
        { { "shown", juce::String (shownEntries.size()) }, { "total", juce::String (library->getEntries().size()) } });
    g.drawFittedText (footer, ix, details.getBottom() - 6 - 16, iw, 16, juce::Justification::centredLeft, 1);
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    const auto entry = shownEntry (row);
    // The list box may ask for a row beyond the end, which has nothing to draw.
    if (!entry)
        return;
    if (selected)
        g.fillAll (theme::accentSoft);
    else if (row % 2 == 1)
        g.fillAll (theme::backgroundPanel.withMultipliedAlpha (0.5f));

    // The same 26 pixels that listBoxItemClicked treats as the star.
    const int column = std::min (w, 26);
    juce::Path star;
    star.addStar ({ static_cast<float> (column) / 2.0f, static_cast<float> (h) / 2.0f }, 5, 2.64f, 6.0f, 0.0f);
    if (entry->favourite)
    {
        g.setColour (theme::meterMid);
        g.fillPath (star);
    }
    else
    {
        g.setColour (theme::borderStrong);
        g.strokePath (star, juce::PathStrokeType (1.0f));
    }

    int x = column;
    // Columns are filled from the left and the tags get what remains. At width 560 the name takes
    // 190 from x 26, the category 104 from 216, and the tags 232 from 324. At width 150 the name
    // gets 124 and the other two get 0.
    const int nameWidth = std::min (std::max (w - x, 0), 190);
    g.setFont (makeFont (12.5f, selected ? juce::Font::bold : juce::Font::plain));
    g.setColour (theme::textPrimary);
    g.drawText (entry->name, x, 0, nameWidth, h, juce::Justification::centredLeft, true);
    x += nameWidth;
    const int categoryWidth = std::min (std::max (w - x, 0), 104);
    g.setFont (makeFont (11.5f));
    g.setColour (entry->factory ? theme::textSecondary : theme::accent);
    g.drawText (juce::translate (entry->category), x, 0, categoryWidth, h, juce::Justification::centredLeft, true);
    x += categoryWidth + 4;
    g.setColour (theme::textDisabled);
    g.drawText (shownTags (entry->tags), x, 0, std::max (w - 4 - x, 0), h, juce::Justification::centredLeft, true);
}

void PresetBrowser::Sidebar::paint (juce::Graphics& g)
{
    const int sw = getWidth();
    int y = 0;
    for (const auto& row : rows)
    {
        if (row.header)
        {
            g.setFont (makeFont (10.5f, juce::Font::bold));
            g.setColour (theme::textDisabled);
            g.drawText (row.label.toUpperCase(), 8, y + 6, std::max (sw - 16, 0), 20, juce::Justification::centredLeft,
                        false);
            y += headerRowHeight;
            continue;
        }
        if (row.selected)
        {
            g.setColour (theme::accentSoft);
            g.fillRoundedRectangle (2.0f, static_cast<float> (y + 1), static_cast<float> (std::max (sw - 4, 0)), 18.0f,
                                    3.0f);
        }
        g.setFont (makeFont (12.0f, row.selected ? juce::Font::bold : juce::Font::plain));
        g.setColour (row.selected ? theme::textPrimary : row.count > 0 ? theme::textSecondary : theme::textDisabled);
        // The label stops 30 pixels before the right edge of the count, which is right-aligned in
        // the same strip: in a sidebar 176 wide, the label ends at 136 and the count at 166.
        g.drawText (row.label, 10, y, std::max (sw - 50, 0), rowHeight, juce::Justification::centredLeft, true);
        g.setFont (makeFont (10.5f));
        g.setColour (theme::textDisabled);
        g.drawText (juce::String (row.count), 10, y, std::max (sw - 20, 0), rowHeight,
                    juce::Justification::centredRight, false);
        y += rowHeight;
    }
}

// Walks down the rows as paint does: after a header of 26, the first entry covers y 26 to 45 and
// the second 46 to 65, so a click at 50 runs the second. Headers and the space below the last row
// do nothing.
void PresetBrowser::Sidebar::mouseDown (const juce::MouseEvent& event)
{
    int y = 0;
    for (const auto& row : rows)
    {
        if (row.header)
        {
            y += headerRowHeight;
            continue;
        }
        if (event.y >= y && event.y < y + rowHeight && row.onClick)
        {
            // The action calls refresh, which replaces rows and with it the stored function.
            // Running a copy keeps the function and its captures alive until it returns.
            const auto action = row.onClick;
            action();
            return;
        }
        y += rowHeight;
    }
}

int PresetBrowser::TagCloud::layOut (int width)
{
    const auto font = makeFont (11.0f);
    int x = 0, y = 0;
    for (auto& chip : chips)
    {
        // Rounded up so that the text is not cut, plus 8 pixels on each side.
        const int chipWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (juce::translate (chip.tag)))) + 16;
        // The test for x > 0 keeps a chip wider than the whole cloud on the row it starts, without
        // leaving an empty row above it. At width 100, chips of 60, 50 and 30 give one on the
        // first row and two on the second, for a height of 44.
        if (x > 0 && x + chipWidth > width)
        {
            x = 0;
            y += 24;
        }
        chip.bounds = { x, y, chipWidth, 20 };
        x += chipWidth + 4;
    }
    // Without chips the height of one row is still reported, so the list below keeps its distance
    // from the top.
    return chips.empty() ? 20 : chips.back().bounds.getY() + 20;
}

void PresetBrowser::TagCloud::resized() { layOut (getWidth()); }

void PresetBrowser::TagCloud::paint (juce::Graphics& g)
{
    // Must be the font that layOut measured with, or the text would no longer fit its chip.
    g.setFont (makeFont (11.0f));
    for (const auto& chip : chips)
    {
        const auto b = chip.bounds.toFloat();
        const juce::Rectangle<float> inset { b.getX() + 0.5f, b.getY() + 0.5f, b.getWidth() - 1.0f,
                                             b.getHeight() - 1.0f };
        if (chip.selected)
        {
            g.setColour (theme::accent);
            g.fillRoundedRectangle (inset, 9.0f);
        }
        else
        {
            g.setColour (theme::backgroundElevated);
            g.fillRoundedRectangle (inset, 9.0f);
            g.setColour (theme::borderStrong);
            g.drawRoundedRectangle (inset, 9.0f, 1.0f);
        }
        g.setColour (chip.selected    ? juce::Colours::white
                     : chip.available ? theme::textSecondary
                                      : theme::textDisabled);
        g.drawText (juce::translate (chip.tag), chip.bounds, juce::Justification::centred, false);
    }
}

void PresetBrowser::TagCloud::mouseDown (const juce::MouseEvent& event)
{
    for (const auto& chip : chips)
        if (chip.bounds.contains (event.getPosition()))
        {
            // Copied because onClick receives a reference, and the refresh it leads to replaces
            // the chips while the call is still running.
            const auto tag = chip.tag;
            if (onClick)
                onClick (tag);
            return;
        }
}
} // namespace nq::wave::ui
