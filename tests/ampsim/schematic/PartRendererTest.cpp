/*
 * Checks how electronic parts are drawn. The pure helpers for resistor bands, capacitor style and
 * body length are compared with tables, while the drawing functions paint into small images whose
 * pixels are examined. A pixel is picked where only the feature in question can paint, or two
 * whole images are compared to show that an input does or does not change the picture.
 */
#include "nq/ampsim/schematic/PartRenderer.h"

#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace nq::ampsim;
using juce::Colour;

TEST (PartRenderer, ResistorBandsFollowTheColourCode)
{
    // These must equal the renderer's colours exactly, since the bands are compared as colour
    // values.
    const Colour black (0xff1a1a1a), brown (0xff7a4a1e), orange (0xffef8a17), yellow (0xfff2d21b), blue (0xff2a5fd0),
        violet (0xff8a3fc0), grey (0xff8a8a8a), white (0xfff2f2f2), gold (0xffc9a227), silver (0xffc0c0c8);
    struct Row
    {
        double ohms;
        std::array<Colour, 4> bands;
    };
    // The bands are two digits, a multiplier and a gold tolerance: 4.7 is 47 * 0.1, so yellow,
    // violet, gold. 99.7 rounds up to 100, which is 10 * 10 and not 99 * 1. 0.047 would need a
    // multiplier below silver's 0.01 and gets black, and 1e12 would need 10^11 and stops at white.
    // Zero and negative values give black digits and a black multiplier.
    for (const auto& row :
         { Row { 4.7, { yellow, violet, gold, gold } }, Row { 100.0, { brown, black, brown, gold } },
           Row { 99.7, { brown, black, brown, gold } }, Row { 0.47, { yellow, violet, silver, gold } },
           Row { 68000.0, { blue, grey, orange, gold } }, Row { 0.047, { yellow, violet, black, gold } },
           Row { 1e12, { brown, black, white, gold } }, Row { 0.0, { black, black, black, gold } },
           Row { -10.0, { black, black, black, gold } } })
        EXPECT_EQ (parts::resistorBands (row.ohms), row.bands) << row.ohms;
}

TEST (PartRenderer, CapacitorStyles)
{
    // The limits belong to the upper style: 1 nF is already style 1 and 1 µF is already style 2.
    // Zero, negative values and NaN fall back to style 0.
    for (const auto& [farads, style] :
         { std::pair { 1e-6, 2 }, std::pair { 0.99e-6, 1 }, std::pair { 1e-9, 1 }, std::pair { 0.99e-9, 0 },
           std::pair { 0.0, 0 }, std::pair { -1e-3, 0 }, std::pair { (double)NAN, 0 }, std::pair { 4.7e-4, 2 } })
        EXPECT_EQ (parts::capacitorStyleFor (farads), style) << farads;
    // The body takes 0.68 of the distance between the ends, at most 34: 20 * 0.68 is 13.6, while
    // 100 * 0.68 = 68 is cut to 34.
    EXPECT_FLOAT_EQ (parts::bodyLength (20.0f, 0.68f, 34.0f), 13.6f);
    EXPECT_FLOAT_EQ (parts::bodyLength (100.0f, 0.68f, 34.0f), 34.0f);
}

// Each call starts from the same size and an opaque black ground, so a pixel that is not black was
// painted by draw, and two results can be compared directly.
juce::Image paint (std::function<void (juce::Graphics&)> draw)
{
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    draw (g);
    return image;
}

// Walks over the size of a, and b is expected to have the same size, as two results of paint() do.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (PartRenderer, MarksGlowAndActivityShowOnlyWhereTheyBelong)
{
    // A resistor from (10, 40) to (110, 40): body 34 long from x 43, top at 34.5; the dot sits at (78, 29.5) + 3.
    parts::Look changed;
    changed.changed = true;
    const auto marked = paint ([&] (juce::Graphics& g) { parts::resistor (g, { 10, 40 }, { 110, 40 }, 1e5, changed); });
    // This pixel is inside the dot but to the right of and above the resistor's body, so the
    // unmarked resistor leaves it black.
    EXPECT_EQ (marked.getPixelAt (81, 32), nq::plugins::ui::theme::solo);
    const auto plain = paint ([&] (juce::Graphics& g) { parts::resistor (g, { 10, 40 }, { 110, 40 }, 1e5, {}); });
    EXPECT_EQ (plain.getPixelAt (81, 32), Colour (juce::Colours::black));

    // An LED glows around its body only above a drive of 0.02.
    for (const auto& [drive, glows] : { std::pair { 0.02f, false }, std::pair { 1.0f, true } })
    {
        parts::Look look;
        look.drive = drive;
        const auto led = paint ([&] (juce::Graphics& g) { parts::diode (g, { 30, 40 }, { 90, 40 }, true, look); });
        // The pixel is 15 px above the middle of the diode, where the glow reaches but the body
        // does not. A drive of exactly 0.02 does not glow yet.
        EXPECT_EQ (led.getPixelAt (60, 25) != Colour (juce::Colours::black), glows) << drive;
    }

    // Only a signal wire shows activity; a supply wire looks the same at any activity.
    const auto wire = [] (parts::WireKind kind, float activity) {
        return paint ([=] (juce::Graphics& g) { parts::wire (g, { 10, 40 }, { 110, 40 }, kind, activity); });
    };
    EXPECT_TRUE (sameImage (wire (parts::WireKind::supply, 0.0f), wire (parts::WireKind::supply, 1.0f)));
    // An activity of 0.01 is too small to change even a signal wire.
    EXPECT_TRUE (sameImage (wire (parts::WireKind::signal, 0.0f), wire (parts::WireKind::signal, 0.01f)));
    EXPECT_FALSE (sameImage (wire (parts::WireKind::signal, 0.0f), wire (parts::WireKind::signal, 1.0f)));

    // Two points closer than 1 paint nothing; a toggle still paints its two joints.
    const auto empty = paint ([] (juce::Graphics&) {});
    EXPECT_TRUE (sameImage (empty, paint (
                                       [] (juce::Graphics& g) {
                                           parts::resistor (g, { 50, 40 }, { 50.5f, 40 }, 1e3, {});
                                       })));
    EXPECT_FALSE (sameImage (empty, paint (
                                        [] (juce::Graphics& g) {
                                            parts::toggle (g, { 50, 40 }, { 50.5f, 40 }, true, {});
                                        })));
}
} // namespace
