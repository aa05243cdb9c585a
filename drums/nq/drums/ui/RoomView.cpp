/*
 * Shows a room's figures as text and, in the full view, draws it from above and from the side. The
 * timer copies the room and microphone settings into room and mics, and a key built from them
 * decides whether to repaint; text and drawing then work from those copies and do not call the
 * sources. frame divides the bounds into columns, and both getDrawnTexts and paint use it, so
 * headings and drawings stay aligned.
 */
#include "nq/drums/ui/RoomView.h"

#include "nq/drums/mixer/MicRouting.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::drums
{
namespace
{
namespace theme = plugins::ui::theme;

juce::Colour wallColour (const RoomShape& room)
{
    const auto amount = static_cast<float> (std::min (1.0, std::max (0.0, 1.6 * room.meanAbsorption (1))));
    return juce::Colour (0xffb9bec7).interpolatedWith (juce::Colour (0xff7a5c48), amount);
}

// Draws a dot 8 pixels wide centred on the point. labelDy is the offset from that centre to the
// top of the 12-pixel label box, so -18 ends the label 6 pixels above the centre and 5 starts it
// just below the dot.
void drawMic (juce::Graphics& g, juce::Point<float> at, juce::Colour colour, const juce::String& label, float labelDy)
{
    g.setColour (colour);
    g.fillEllipse (at.x - 4.0f, at.y - 4.0f, 8.0f, 8.0f);
    if (label.isNotEmpty())
    {
        g.setFont (juce::Font (10.5f));
        g.drawText (label, juce::Rectangle<float> (at.x - 30.0f, at.y + labelDy, 60.0f, 12.0f),
                    juce::Justification::centred, false);
    }
}
} // namespace

// Volume is in cubic metres and reverbTime in seconds, which must be above zero as it is the
// divisor. For example, 100 and 0.5 give 0.057 * sqrt (200), about 0.81 m.
double criticalDistance (double volume, double reverbTime) noexcept { return 0.057 * std::sqrt (volume / reverbTime); }

RoomView::RoomView (std::function<RoomShape()> rooms, std::function<MicSetup()> micSetups)
    : roomSource (std::move (rooms)), micSource (std::move (micSetups))
{
    // Fills room and mics before the first paint instead of waiting 200 ms for the first tick.
    // Both sources are called without a check, so they must hold a callable function.
    timerCallback();
    startTimerHz (5);
}

void RoomView::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    compact = shouldBeCompact;
    repaint();
}

void RoomView::timerCallback()
{
    room = roomSource();
    mics = micSource();
    // Only values in this key can trigger a repaint from the timer. A further setting that affects
    // the drawing has to be added here, or the view keeps showing the old state.
    const juce::String key = juce::String (room.name) + juce::String (room.size) + juce::String (room.damping) +
                             juce::String (mics.pattern) + juce::String (mics.overheadHeight) +
                             juce::String (mics.overheadSpacing) + juce::String (mics.roomDistance);
    if (key != drawnKey)
    {
        drawnKey = key;
        repaint();
    }
}

// getDrawnTexts picks these lines by index, 0 to 8, so adding, removing or reordering one means
// changing its layout table too.
juce::StringArray RoomView::textLines() const
{
    juce::StringArray lines;
    lines.add (juce::translate (room.name));
    // The escapes are the UTF-8 bytes of the multiplication sign and the superscript three, hence
    // fromUTF8.
    lines.add (juce::String::fromUTF8 ("%1 \xc3\x97 %2 \xc3\x97 %3 m, %4 m\xc2\xb3")
                   .replace ("%1", juce::String (room.scaledLength(), 1))
                   .replace ("%2", juce::String (room.scaledWidth(), 1))
                   .replace ("%3", juce::String (room.scaledHeight(), 1))
                   .replace ("%4", juce::String (juce::roundToInt (room.volume()))));
    lines.add (
        plugins::i18n::format (juce::translate ("Mean absorption {percent} %"),
                               { { "percent", juce::String (juce::roundToInt (100.0 * room.meanAbsorption (1))) } }));
    lines.add (juce::translate ("Reverberation time T60 (Eyring)"));
    const char* bands[] = { "low (< 300 Hz)", "mid", "high (> 3 kHz)" };
    for (std::size_t band = 0; band < 3; ++band)
        lines.add (juce::translate (bands[band]) + ": " + juce::String (room.reverbTime (band), 2) + " s");
    lines.add (plugins::i18n::format (
        juce::translate ("Critical distance {distance} m"),
        { { "distance", juce::String (criticalDistance (room.volume(), room.reverbTime (1)), 2) } }));
    lines.add (plugins::i18n::format (juce::translate ("Room mics {distance} m in front of the kick"),
                                      { { "distance", juce::String (mics.roomDistance, 1) } }));
    return lines;
}

// Gives the text column up to 270 pixels and splits the rest between plan and section, with 8
// pixels on either side and 16 between. A full view 800 wide leaves 768 inside the insets and 498
// beside the column, so d = 482: the section gets 202.44 at x = 573.56 and the plan 263.56 at x =
// 294. Sizes drop to zero, not below, when space runs out.
RoomView::Frame RoomView::frame() const
{
    const auto bounds = getLocalBounds().toFloat();
    const float inset = compact ? 8.0f : 16.0f;
    Frame f;
    f.x0 = bounds.getX() + inset;
    f.y0 = bounds.getY() + inset;
    const float wi = bounds.getWidth() - 2.0f * inset, hi = bounds.getHeight() - 2.0f * inset;
    f.height = std::max (0.0f, hi);
    f.columnWidth = wi > 0.0f ? std::min (wi, 270.0f) : 0.0f;
    const float rest = wi > 0.0f ? wi - f.columnWidth : 0.0f;

    f.planX = f.x0 + f.columnWidth + 8.0f;
    f.sectionX = f.planX;
    const float d = rest - 16.0f;
    if (d > 0.0f)
    {
        f.sectionWidth = 0.42f * d;
        f.sectionX = f.planX + d - f.sectionWidth;
        f.planWidth = d - f.sectionWidth < 16.0f ? 0.0f : d - f.sectionWidth - 16.0f;
    }
    f.headingHeight = std::min (f.height, 14.0f);
    return f;
}

std::vector<plugins::ui::DrawnText> RoomView::getDrawnTexts() const
{
    const auto f = frame();
    // Text column: title, size, absorption, gap, heading, three bands, gap, distances.
    const auto lines = textLines();
    struct Line
    {
        int text; // index into lines, -1 for a gap
        float height;
        bool primary;
        float font;
        bool bold;
    };
    // The rows add up to 184 pixels: 24 for the title, eight lines of 18 and two gaps of 8.
    const Line layout[] = { { 0, 24, true, 16.0f, true },   { 1, 18, false, 12.5f, false },
                            { 2, 18, false, 12.5f, false }, { -1, 8, false, 0, false },
                            { 3, 18, true, 12.5f, false },  { 4, 18, false, 12.5f, false },
                            { 5, 18, false, 12.5f, false }, { 6, 18, false, 12.5f, false },
                            { -1, 8, false, 0, false },     { 7, 18, false, 12.5f, false },
                            { 8, 18, false, 12.5f, false } };
    std::vector<plugins::ui::DrawnText> texts;
    float y = f.y0, remaining = f.height;
    for (const auto& line : layout)
    {
        // Rows that no longer fit are cut to the remaining height, then to zero, but are still
        // returned, so the list has the same entries at any size.
        const float height = std::min (remaining, line.height);
        if (line.text >= 0)
            texts.push_back ({ lines[line.text],
                               { f.x0, y, f.columnWidth, height },
                               juce::Font (line.font, line.bold ? juce::Font::bold : juce::Font::plain),
                               juce::Justification::centredLeft,
                               line.primary ? theme::textPrimary : theme::textSecondary });
        y += height;
        remaining -= height;
    }
    if (!compact)
    {
        const juce::Font font (11.0f);
        texts.push_back ({ juce::translate ("Floor plan"),
                           { f.planX, f.y0, f.planWidth, f.headingHeight },
                           font,
                           juce::Justification::centred,
                           theme::textSecondary });
        texts.push_back ({ juce::translate ("Section (side)"),
                           { f.sectionX, f.y0, f.sectionWidth, f.headingHeight },
                           font,
                           juce::Justification::centred,
                           theme::textSecondary });
    }
    return texts;
}

void RoomView::paint (juce::Graphics& g)
{
    g.fillAll (compact ? theme::backgroundBase : theme::backgroundInput);
    paintTexts (g, getDrawnTexts());
    if (compact)
        return;

    // Only the microphone positions of the routing are used here.
    const auto routing = computeRouting (mics, 48000.0);
    const auto origin = room.kitOrigin();
    const auto f = frame();
    const float xp = f.planX, xs = f.sectionX, p = f.planWidth, s = f.sectionWidth, t = f.headingHeight;
    const float ha = f.height, y0 = f.y0;
    const float hr = ha - t, yt = y0 + t, cy = yt + hr / 2.0f;

    const auto length = static_cast<float> (room.scaledLength()), width = static_cast<float> (room.scaledWidth()),
               height = static_cast<float> (room.scaledHeight());
    // Pixels per metre, the smaller of the two fits, so the whole floor shows undistorted. With
    // 300 by 264 pixels for a room 6 m long and 5 m wide, the fits are 50 and 52.8, and 50 is
    // used.
    const float sp = std::min (hr / length, p / width);
    const juce::Rectangle<float> plan (xp + p / 2.0f - width * sp / 2.0f, cy - length * sp / 2.0f, width * sp,
                                       length * sp);
    const float ss = std::min (hr / height, s / length);
    const juce::Rectangle<float> section (xs + s / 2.0f - length * ss / 2.0f, cy - height * ss / 2.0f, length * ss,
                                          height * ss);
    for (const auto& r : { plan, section })
    {
        g.setColour (theme::backgroundPanel);
        g.fillRect (r);
        g.setColour (wallColour (room));
        g.drawRect (r, 3.0f);
    }

    // Positions are relative to the kit, so the kit's origin in the room is added first. Room y is
    // measured from the bottom edge because screen y grows downwards.
    const auto onPlan = [&] (const Position& m)
    {
        return juce::Point<float> (plan.getX() + sp * static_cast<float> (origin.x + m.x),
                                   plan.getBottom() - sp * static_cast<float> (origin.y + m.y));
    };
    // The side view puts the room's length (y) across and its height (z) upwards.
    const auto onSection = [&] (const Position& m)
    {
        return juce::Point<float> (section.getX() + ss * static_cast<float> (origin.y + m.y),
                                   section.getBottom() - ss * static_cast<float> (origin.z + m.z));
    };

    for (const Piece piece : allPieces)
    {
        const auto family = pieceInfo (piece).family;
        g.setColour (juce::Colour (family == Family::hihat || family == Family::cymbal ? 0xffc9a04b : 0xffd8d2c4));
        const auto position = piecePosition (piece);
        const auto a = onPlan (position);
        // Pieces are drawn as discs of 0.18 m radius whatever their real size, with a minimum that
        // keeps them visible at small scales.
        const float ra = std::max (2.5f, 0.18f * sp);
        g.fillEllipse (a.x - ra, a.y - ra, 2.0f * ra, 2.0f * ra);
        const auto b = onSection (position);
        const float rb = std::max (2.0f, 0.15f * ss);
        g.fillEllipse (b.x - rb, b.y - rb, 2.0f * rb, 2.0f * rb);
    }

    const auto roomLabel = juce::translate ("Room");
    drawMic (g, onPlan (routing.overheadPositions[0]), theme::accent, "OH", 5.0f);
    drawMic (g, onPlan (routing.overheadPositions[1]), theme::accent, {}, 0.0f);
    drawMic (g, onPlan (routing.roomPositions[0]), theme::solo, roomLabel, -18.0f);
    drawMic (g, onPlan (routing.roomPositions[1]), theme::solo, {}, 0.0f);
    // The side view drops x, so one microphone stands for each pair.
    drawMic (g, onSection (routing.overheadPositions[0]), theme::accent, "OH", -18.0f);
    drawMic (g, onSection (routing.roomPositions[0]), theme::solo, roomLabel, -18.0f);
}
} // namespace nq::drums
