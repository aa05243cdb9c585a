// The grid of the timeline: step sizes, snapping, grid lines and bar stepping.
// Bar and beat grids follow the time signature in force and count from the start of its
// section, so that bar lines stay bar lines after a change of time signature.
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TimeValues.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/TempoSequence.h"

#include <cmath>
#include <limits>

namespace nq::services
{
namespace
{
// Absorbs the rounding of conversions between time and beats, so that a beat a hair before a line
// still counts as on it.
constexpr double beatEpsilon = 1e-9;
constexpr int maxGridLines = 2'000'000; // bounds the work of a huge range at a fine grid

// Covers the beats from startBeat up to, but not including, endBeat. The defaults describe 4/4
// over the whole timeline.
struct SigSection
{
    double startBeat = 0.0;
    double endBeat = std::numeric_limits<double>::infinity();
    int numerator = 4;
    int denominator = 4;
};

/** The time-signature sections in beat order; the first holds from the start. */
std::vector<SigSection> sigSections (const te::TempoSequence& tempo)
{
    std::vector<SigSection> sections;
    for (int i = 0; i < tempo.getNumTimeSigs(); ++i)
        if (auto* sig = tempo.getTimeSig (i))
            sections.push_back ({ sig->getStartBeat(), 0.0, sig->getNumerator(), sig->getDenominator() });
    // Ends can only be set after sorting. The sort is stable, so of two signatures on one beat the
    // later in the map stays last; the earlier becomes an empty section, and sectionAt, which
    // searches from the back, finds the later.
    std::stable_sort (sections.begin(), sections.end(), [] (auto& a, auto& b) { return a.startBeat < b.startBeat; });
    // The list is never empty, which sectionAt relies on.
    if (sections.empty())
        sections.push_back ({});
    sections.front().startBeat = 0.0;
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].endBeat =
            i + 1 < sections.size() ? sections[i + 1].startBeat : std::numeric_limits<double>::infinity();
    return sections;
}

// The result points into the given list, which must outlive it. The loop stops before the first
// section, which is the answer for whatever lies ahead of the others.
const SigSection& sectionAt (const std::vector<SigSection>& sections, double beat)
{
    for (size_t i = sections.size(); --i > 0;)
        if (sections[i].startBeat <= beat + beatEpsilon)
            return sections[i];
    return sections.front();
}

// Seconds and samples count as following the signature too; getGridLines draws beat lines for
// them.
bool followsSignature (GridResolution::Type type) { return type != GridResolution::Type::noteValue; }

// In quarter notes: a 6/8 bar is 6 * 4 / 8 = 3 and its beat 0.5.
double sectionStep (const SigSection& s, GridResolution::Type type)
{
    return type == GridResolution::Type::bar ? s.numerator * 4.0 / s.denominator : 4.0 / s.denominator;
}

} // namespace

juce::String GridResolution::shortName() const
{
    switch (type)
    {
        case Type::bar: return TRANS ("Bar");
        case Type::beat: return TRANS ("Beat");
        case Type::seconds: return TRANS ("Seconds");
        case Type::samples: return TRANS ("Samples");
        case Type::noteValue: return noteValue.shortName();
    }
    return {};
}

double TimelineService::resolutionInQuarterNotes (GridResolution resolution) const
{
    const auto signature = getTimeSignature();
    switch (resolution.type)
    {
        case GridResolution::Type::bar: return signature.numerator * 4.0 / signature.denominator;
        case GridResolution::Type::noteValue: return resolution.noteValue.beats();
        case GridResolution::Type::beat:
        case GridResolution::Type::seconds:
        case GridResolution::Type::samples: break;
    }
    return 4.0 / signature.denominator;
}

// Measures the step that begins at the given time through the tempo map, so a tempo change within
// it counts. A quarter note at 120 bpm gives 0.5 s. Seconds and samples need no project; the
// others give 0 without one.
double TimelineService::gridStepSeconds (double seconds, GridResolution resolution) const
{
    if (resolution.type == GridResolution::Type::seconds)
        return 1.0;
    if (resolution.type == GridResolution::Type::samples)
        return 1.0 / deviceSampleRate();
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return 0.0;

    auto& tempo = edit->getTempoSequence();
    const double t = notNegative (seconds);
    const double b = tempo.toBeats (t);
    const double step = resolution.type == GridResolution::Type::noteValue
                            ? resolution.noteValue.beats()
                            : sectionStep (sectionAt (sigSections (tempo), b), resolution.type);
    return tempo.toTime (b + step) - t;
}

double TimelineService::snapSeconds (double seconds, GridResolution resolution) const
{
    return snapWith (seconds, resolution, [] (double steps) { return std::round (steps); });
}

double TimelineService::cellStartSeconds (double seconds, GridResolution resolution) const
{
    // A hair below a line counts as on it, so that a time taken from a line's own pixel stays there.
    return snapWith (seconds, resolution, [] (double steps) { return std::floor (steps + 1.0e-9); });
}

// Turns the time into a number of steps, lets toStep choose a whole one and converts back. toStep
// is a plain function pointer, so the lambdas passed in cannot capture anything. Without a project
// the time comes back unchanged.
double TimelineService::snapWith (double seconds, GridResolution resolution, double (*toStep) (double)) const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return seconds;

    double snapped = 0.0;
    if (resolution.type == GridResolution::Type::seconds)
    {
        snapped = toStep (seconds);
    }
    else if (resolution.type == GridResolution::Type::samples)
    {
        const double rate = deviceSampleRate();
        snapped = toStep (seconds * rate) / rate;
    }
    else
    {
        auto& tempo = edit->getTempoSequence();
        const double b = tempo.toBeats (notNegative (seconds));
        if (resolution.type == GridResolution::Type::noteValue)
        {
            const double step = resolution.noteValue.beats();
            // Note values count from beat 0 and ignore changes of time signature.
            snapped = tempo.toTime (toStep (b / step) * step);
        }
        else
        {
            const auto sections = sigSections (tempo);
            const auto& section = sectionAt (sections, b);
            const double step = sectionStep (section, resolution.type);
            const double line = section.startBeat + toStep ((b - section.startBeat) / step) * step;
            snapped = tempo.toTime (std::min (line, section.endBeat));
        }
    }
    return snapped > 0.0 ? snapped : 0.0;
}

juce::Array<GridLine> TimelineService::getGridLines (double start, double end, GridResolution resolution,
                                                     double minimumSpacing) const
{
    juce::Array<GridLine> lines;
    auto* edit = project.getEdit();
    // Written as a negation so that NaN in either bound also gives no lines.
    if (edit == nullptr || !(start < end))
        return lines;

    auto& tempo = edit->getTempoSequence();
    const double firstBeat = tempo.toBeats (notNegative (start));
    const double lastBeat = tempo.toBeats (end);
    double lastKept = 0.0;

    auto addLine = [&] (double b)
    {
        const double t = tempo.toTime (b);
        const auto bb = tempo.beatToBarsAndBeats (b);
        const bool isBar = bb.beats < 1e-6;
        // Bar lines stay whatever the spacing, others only when far enough from the last one kept.
        // With sixteenths at 120 bpm in 4/4 and a spacing of 0.3 s, 0, 0.375 and so on up to 1.875
        // are kept, then the bar at 2.0. The test for an empty list is needed because lastKept
        // starts at 0 without a line there.
        if (isBar || lines.isEmpty() || t - lastKept >= minimumSpacing)
        {
            lines.add ({ t, isBar, bb.bars + 1 });
            lastKept = t;
        }
    };

    if (!followsSignature (resolution.type))
    {
        const double step = resolution.noteValue.beats();
        if (!(step > 0.0) || !std::isfinite (step))
            return lines;
        // Rounds down, so the first line may lie before the range. Each line is then computed from
        // it by multiplication, so rounding errors do not add up.
        const double first = std::floor (firstBeat / step) * step;
        for (int k = 0; k < maxGridLines; ++k)
        {
            const double b = first + k * step;
            if (b > lastBeat + beatEpsilon)
                break;
            addLine (b);
        }
        return lines;
    }

    // Shared by all sections, so the limit holds for the whole call.
    int count = 0;
    for (const auto& section : sigSections (tempo))
    {
        if (section.endBeat <= firstBeat || section.startBeat > lastBeat + beatEpsilon)
            continue;
        const double step = sectionStep (section, resolution.type);
        const double from = std::max (firstBeat, section.startBeat);
        // Counts from the section's start: in 3/4 from beat 8, a range from beat 12.5 begins with
        // the line at 11.
        const double first = section.startBeat + std::floor ((from - section.startBeat) / step + beatEpsilon) * step;
        for (int k = 0; count < maxGridLines; ++k, ++count)
        {
            const double b = first + k * step;
            // A line on the section's end is left to the next section, which draws it as its
            // first; otherwise it would appear twice.
            if (b > lastBeat + beatEpsilon || b >= section.endBeat - beatEpsilon)
                break;
            addLine (b);
        }
    }
    return lines;
}

double TimelineService::getNextBarSeconds (double seconds) const
{
    const double length = barLengthSeconds (seconds);
    // Looks two bars ahead, since the next bar can be longer than this one. The millisecond keeps
    // a time that is already on a bar line from finding that same line.
    for (const auto& line :
         getGridLines (seconds, seconds + 2.0 * length + 0.01, { GridResolution::Type::bar, {} }, 0.0))
        if (line.seconds > seconds + 0.001)
            return line.seconds;
    return seconds + length;
}

double TimelineService::getPreviousBarSeconds (double seconds) const
{
    // Measured just before the time, so that on a change of signature the length is that of the
    // bar behind it.
    const double length = barLengthSeconds (notNegative (seconds - 0.01));
    const auto lines =
        getGridLines (notNegative (seconds - 2.0 * length - 0.01), seconds, { GridResolution::Type::bar, {} }, 0.0);
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].seconds < seconds - 0.05)
            return lines[i].seconds;
    return 0.0;
}
} // namespace nq::services
