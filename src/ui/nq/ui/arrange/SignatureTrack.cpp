/*
 * Keeps copies of the service's tempo, time-signature and key points and draws them in three
 * lanes. refresh replaces the copies and refits the BPM scale, at construction and after each
 * service notification, so painting and hit tests work from the same points. Both also share the
 * conversions between pixels and seconds or BPM, which keeps a dot where the pointer can pick it.
 * During a tempo drag the dot is drawn from the drag fields, while the stored points stay as they
 * are.
 */
#include "nq/ui/arrange/SignatureTrack.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
/** The tempo lane keeps 4 px free above and below its curve. */
constexpr double tempoTop = 4.0;
// The 18 repeats laneHeight and has to change with it; less 4 px at top and bottom, 10 px remain
// for the BPM scale.
constexpr double tempoUsableHeight = 18.0 - 8.0;
/** How far from a tempo dot's centre a press still picks it. */
constexpr double tempoPointReach = 8.0;
/** The width of a time-signature or key label, which is what a click hits. */
constexpr int markerLabelReach = 59;
} // namespace

juce::String SignatureTrack::signatureLabel (services::TimeSignature signature)
{
    return juce::String (signature.numerator) + "/" + juce::String (signature.denominator);
}

SignatureTrack::SignatureTrack (services::SignatureService& signaturesToUse, services::TimelineService& timelineToUse)
    : signatures (signaturesToUse), timeline (timelineToUse)
{
    setTooltip (
        TRANS ("Signature track: click sets tempo, time signature or key on the grid. Tempo point: drag (time/BPM), "
               "double-click jump/ramp, right-click removes"));
    // Paired with removeListener in the destructor, so that the service does not notify a
    // destroyed track.
    signatures.addListener (*this);
    refresh();
}

SignatureTrack::~SignatureTrack() { signatures.removeListener (*this); }

void SignatureTrack::setSettings (const LaneSettings& newSettings)
{
    settings = newSettings;
    repaint();
}

void SignatureTrack::signatureChanged() { refresh(); }

void SignatureTrack::refresh()
{
    // An index into these arrays is also the index handed to the service for an edit, so their
    // order must stay as the service returned it.
    tempoPoints = signatures.getTempoPoints();
    timeSignatures = signatures.getTimeSignaturePoints();
    keys = signatures.getKeyPoints();

    // Room of 20 BPM around every point, so that no dot sits on the lane's edge.
    double low = 40.0;
    // The scale only widens from 40 to 200: a point at 230 BPM raises the top to 250, one at 50
    // lowers the bottom to 30. The span is therefore at least 160, and yForBpm has a nonzero
    // divisor.
    double high = 200.0;
    for (const auto& point : tempoPoints)
    {
        low = std::min (low, point.bpm - 20.0);
        high = std::max (high, point.bpm + 20.0);
    }
    bpmScale = { low, high };
    repaint();
}

//==============================================================================
int SignatureTrack::laneAt (int y) noexcept
{
    // Any y gives a lane: 17 and less, negative values included, is tempo, 18 to 35 time
    // signature, 36 and more key.
    if (y < laneHeight)
        return tempo;
    return y < 2 * laneHeight ? timeSignature : key;
}

juce::Rectangle<int> SignatureTrack::laneArea (int lane) const
{
    // The width stops at 0 when the component is narrower than the header column.
    return { headerWidth, lane * laneHeight, std::max (0, getWidth() - headerWidth), laneHeight };
}

int SignatureTrack::xForSeconds (double seconds) const { return headerWidth + settings.mapping.secondsToX (seconds); }

double SignatureTrack::secondsForX (int x, bool snap) const
{
    auto seconds = settings.mapping.xToSeconds (x - headerWidth);

    // The negated comparison also catches NaN, which a plain "seconds <= 0.0" would let through.
    if (!(seconds > 0.0))
        seconds = 0.0;

    // Snapping needs both the caller's request and the setting; the curve is sampled without it,
    // or it would turn into steps of the grid.
    return snap && settings.snapEnabled ? timeline.snapSeconds (seconds, settings.grid) : seconds;
}

float SignatureTrack::yForBpm (double bpm) const
{
    const auto span = bpmScale.getLength();
    // y grows downwards, so a higher BPM gives a smaller y: on the scale 40 to 200, 200 BPM lies
    // at y 4, 120 at 9 and 40 at 14.
    return (float)(tempoTop + tempoUsableHeight - (bpm - bpmScale.getStart()) / span * tempoUsableHeight);
}

double SignatureTrack::bpmForY (int y) const
{
    // Clamped, so a drag beyond the lane stops at the scale's ends: on the scale 40 to 200, y 9
    // gives 120 BPM and y 0 gives 200. One pixel is worth 16 BPM there.
    const auto proportion = juce::jlimit (0.0, 1.0, (tempoTop + tempoUsableHeight - y) / tempoUsableHeight);
    return bpmScale.getStart() + proportion * bpmScale.getLength();
}

int SignatureTrack::findTempoPointAt (juce::Point<int> position) const
{
    // The later point wins where dots overlap: it is the one drawn on top.
    for (int i = tempoPoints.size(); --i >= 0;)
    {
        const auto& point = tempoPoints.getReference (i);
        const juce::Point<double> centre ((double)xForSeconds (point.startSeconds), (double)yForBpm (point.bpm));
        if (centre.getDistanceFrom (position.toDouble()) <= tempoPointReach)
            return i;
    }
    return -1;
}

int SignatureTrack::findMarkerAt (int lane, int x) const
{
    // A change at x 300 is hit from 300 to 359. The loops below run backwards because later labels
    // are painted over earlier ones.
    const auto hits = [this, x] (double seconds)
    {
        const int start = xForSeconds (seconds);
        return x >= start && x <= start + markerLabelReach;
    };

    if (lane == timeSignature)
    {
        for (int i = timeSignatures.size(); --i >= 0;)
            if (hits (timeSignatures.getReference (i).startSeconds))
                return i;
    }
    else if (lane == key)
    {
        for (int i = keys.size(); --i >= 0;)
            if (hits (keys.getReference (i).startSeconds))
                return i;
    }
    return -1;
}

//==============================================================================
void SignatureTrack::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (theme::backgroundPanel);
    g.setFont (11.0f);

    static const char* const laneNames[] { "Tempo", "Time signature", "Key" };
    for (int lane = 0; lane < 3; ++lane)
    {
        g.setColour (lane == timeSignature ? theme::backgroundBase : theme::backgroundInput);
        g.fillRect (laneArea (lane));
        g.setColour (theme::textSecondary);
        g.drawText (TRANS (laneNames[lane]), 12, lane * laneHeight, headerWidth, laneHeight,
                    juce::Justification::centredLeft, true);
    }

    paintTempoLane (g);
    paintMarkerLane (g, timeSignature);
    paintMarkerLane (g, key);

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
    // Drawn last, so that dots and labels reaching into the header column do not cover the
    // separator.
    g.drawVerticalLine (headerWidth - 1, 0.0f, (float)h);
}

void SignatureTrack::paintTempoLane (juce::Graphics& g)
{
    if (tempoPoints.isEmpty())
        return;

    // Asks the service for the tempo at each pixel column, so ramps and jumps need no calculation
    // here. During a drag the curve keeps the stored tempo; only the dot and its number move.
    juce::Path curve;
    for (int x = headerWidth; x < getWidth(); ++x)
    {
        const auto y = yForBpm (signatures.getTempoAt (secondsForX (x, false)));
        if (x == headerWidth)
            curve.startNewSubPath ((float)x, y);
        else
            curve.lineTo ((float)x, y);
    }
    g.setColour (theme::solo.withAlpha (0.9f));
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    g.setFont (10.0f);
    for (int i = 0; i < tempoPoints.size(); ++i)
    {
        const auto& point = tempoPoints.getReference (i);
        const bool isDragged = dragging && i == dragIndex;
        const auto bpm = isDragged ? dragBpm : point.bpm;
        const int x = xForSeconds (isDragged ? dragSeconds : point.startSeconds);
        // 4 is the dot's radius: further left than this, the whole dot would lie inside the header
        // column.
        if (x < headerWidth - 4)
            continue;

        const auto y = yForBpm (bpm);
        g.setColour (point.ramp ? theme::accent : theme::solo);
        g.fillEllipse ((float)x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        g.setColour (theme::textPrimary);
        // The slash after the number marks a point with a ramp, as the accent colour does.
        g.drawText (juce::String (bpm, 1) + (point.ramp ? " /" : ""), x + 6, 0, 60, laneHeight,
                    juce::Justification::centredLeft, false);
    }
}

void SignatureTrack::paintMarkerLane (juce::Graphics& g, int lane)
{
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    const int top = lane * laneHeight;

    const auto paintChange = [&] (double seconds, const juce::String& label, juce::Colour barColour)
    {
        const int x = xForSeconds (seconds);
        // Labels that begin a little left of the lanes still show their end.
        if (x < headerWidth - 60 || x > getWidth())
            return;

        g.setColour (barColour);
        g.fillRect (x, top + 2, 2, 14);
        g.setColour (theme::textPrimary);
        g.drawText (label, x + 5, top, 60, laneHeight, juce::Justification::centredLeft, true);
    };

    if (lane == timeSignature)
    {
        for (const auto& change : timeSignatures)
            paintChange (change.startSeconds, signatureLabel ({ change.numerator, change.denominator }), theme::accent);
    }
    else
    {
        for (const auto& change : keys)
            paintChange (change.startSeconds, change.name, theme::meterLow);
    }
}

} // namespace nq::ui
