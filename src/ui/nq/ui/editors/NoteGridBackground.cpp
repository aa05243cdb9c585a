/*
 * Paints the backdrop of a note grid from a stored layout and key. The two setters replace that
 * state and ask for a repaint; paint() then draws the row fills first and the vertical lines over
 * them. Which shade a row gets and where the lines fall is worked out by static functions that
 * take their input as arguments, so they can be called without a component. Drawing is limited to
 * the region being repainted.
 */
#include "nq/ui/editors/NoteGridBackground.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/editors/BeatMapping.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
/** Beat positions are sums of grid steps; this much rounding error still counts as on the line. */
constexpr double onLine = 0.000001;
} // namespace

NoteGridBackground::NoteGridBackground() { setInterceptsMouseClicks (false, false); }

void NoteGridBackground::setLayout (Layout newLayout)
{
    layout = newLayout;
    repaint();
}

void NoteGridBackground::setKey (services::KeyPointInfo newKey)
{
    key = std::move (newKey);
    repaint();
}

bool NoteGridBackground::isBlackKey (int pitch)
{
    // The second modulo keeps negative pitches in 0..11: -2 gives -2 + 12 = 10, a black key.
    switch (((pitch % 12) + 12) % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10: return true;
        default: return false;
    }
}

NoteGridBackground::RowShade NoteGridBackground::rowShade (int pitch, const services::KeyPointInfo& keyPoint)
{
    // The scale is asked first, so a black key outside it counts as outOfScale.
    if (!services::SignatureService::isInScale (pitch, keyPoint.root, keyPoint.scale))
        return RowShade::outOfScale;

    return isBlackKey (pitch) ? RowShade::blackKey : RowShade::none;
}

int NoteGridBackground::lineStep (const Layout& l)
{
    const double spacing = l.gridBeats * l.pixelsPerBeat;

    // Written as a negation so that NaN is caught too; the step is at least 1, which gridLines()
    // needs for its modulo and its loop.
    if (!(spacing > 0.0))
        return 1;

    // At 1.5 px spacing, 4 / 1.5 rounds up to 3, so the drawn lines are 4.5 px apart.
    return std::max (1, static_cast<int> (std::ceil (4.0 / spacing)));
}

std::vector<NoteGridBackground::GridLine> NoteGridBackground::gridLines (const Layout& l, int left, int right)
{
    std::vector<GridLine> lines;
    const double g = l.gridBeats;
    const double spacing = g * l.pixelsPerBeat;

    // A step of zero would never reach the clip end.
    if (!(l.lengthBeats > 0.0) || !(spacing > 0.0))
        return lines;

    const int k = lineStep (l);
    const auto last = static_cast<long long> (std::floor (l.lengthBeats / g + onLine));
    auto first = static_cast<long long> (left / spacing);
    // Starting on a multiple of k keeps the same lines chosen whatever part is repainted: with k =
    // 4, index 102 goes back to 100.
    first = std::max (0LL, first - first % k);

    for (auto u = first; u <= last; u += k)
    {
        const double beat = static_cast<double> (u) * g;
        const int x = BeatMapping { l.pixelsPerBeat, 0 }.beatsToX (beat);

        if (x >= right)
            break;

        auto kind = LineKind::subBeat;

        // The remainder is the signed distance to the nearest multiple, so 3.9999999 is still on a
        // bar of 4. Bars are tested before beats because a bar line usually lies on a whole beat
        // too.
        if (std::abs (std::remainder (beat, l.beatsPerBar)) < onLine)
            kind = LineKind::bar;
        else if (std::abs (std::remainder (beat, 1.0)) < onLine)
            kind = LineKind::beat;

        lines.push_back ({ x, beat, kind });
    }

    return lines;
}

void NoteGridBackground::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundInput);
    const auto region = g.getClipBounds();
    paintRows (g, region);

    if (layout.lengthBeats > 0.0)
    {
        paintGridLines (g, region);
        g.setColour (theme::borderStrong);
        g.fillRect (static_cast<int> (std::lround (layout.lengthBeats * layout.pixelsPerBeat)), 0, 1, getHeight());
    }
}

void NoteGridBackground::paintRows (juce::Graphics& g, juce::Rectangle<int> region) const
{
    if (layout.rowHeight <= 0)
        return;

    // Row 0 is the highest pitch. With 128 rows of 12 px, y 24 to 48 gives pitches 123 to 125; the
    // lowest may lie just outside the region.
    const int first = std::max (0, layout.rowCount - 1 - region.getBottom() / layout.rowHeight);
    const int last = std::min (layout.rowCount - 1, layout.rowCount - 1 - region.getY() / layout.rowHeight);

    for (int pitch = first; pitch <= last; ++pitch)
    {
        const int top = layout.rowHeight * (layout.rowCount - 1 - pitch);
        const auto shade = rowShade (pitch, key);

        if (shade != RowShade::none)
        {
            g.setColour (shade == RowShade::outOfScale ? theme::backgroundBase.darker (0.35f) : theme::backgroundBase);
            g.fillRect (region.getX(), top, region.getWidth(), layout.rowHeight);
        }

        if (pitch % 12 == 0)
        {
            g.setColour (theme::gridBar);
            g.fillRect (region.getX(), top + layout.rowHeight - 1, region.getWidth(), 1);
        }
    }
}

void NoteGridBackground::paintGridLines (juce::Graphics& g, juce::Rectangle<int> region) const
{
    for (const auto& line : gridLines (layout, region.getX(), region.getRight()))
    {
        g.setColour (line.kind == LineKind::bar    ? theme::gridBar.brighter (0.4f)
                     : line.kind == LineKind::beat ? theme::gridBar
                                                   : theme::gridBeat);
        g.fillRect (line.x, 0, 1, getHeight());
    }
}
} // namespace nq::ui
