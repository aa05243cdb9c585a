/*
 * Works out which source sample belongs at which output sample along a clip, for a time stretcher.
 * buildStretchMap collects the clip times where the relation bends, turns each into a content time
 * by speed or tempo, sends it through WarpInverse when warping is on, trims the line to the
 * existing source in clipToSource and rounds it to strictly rising sample pairs. The outer pairs
 * become the map's starts and lengths, and those between become key frames counted from the first.
 */
#include "nq/te/playback/StretchMap.h"

#include "nq/te/model/AudioClipBase.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TempoSequence.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace nq::te
{
namespace
{
/** Warp markers as a monotonic map; markers that overtake an earlier one (a damaged file) are left out. */
class WarpInverse
{
public:
    explicit WarpInverse (juce::Array<WarpMarker> markers)
    {
        std::sort (markers.begin(), markers.end(), [] (auto& a, auto& b) { return a.sourceTime < b.sourceTime; });
        // Both times must rise strictly, which also keeps the divisor in toSource above zero. Of
        // the source/warp pairs 0/0, 1/2, 2/1.5 and 3/4, the third is dropped because its warp
        // time falls back.
        for (auto& m : markers)
            if (points.empty() || (m.sourceTime > points.back().sourceTime && m.warpTime > points.back().warpTime))
                points.push_back (m);
    }

    /** Source time of a warped time; beyond the first and last markers the audio runs unstretched. */
    double toSource (double warped) const noexcept
    {
        if (points.size() < 2)
            return warped;
        if (warped <= points.front().warpTime)
            return points.front().sourceTime + (warped - points.front().warpTime);
        for (size_t i = 1; i < points.size(); ++i)
            if (warped <= points[i].warpTime)
            {
                // With markers at source 0, warp 0 and source 1, warp 2, a warped time of 1.5
                // gives 1.5 * 1 / 2 = 0.75.
                auto& a = points[i - 1];
                auto& b = points[i];
                return a.sourceTime + (warped - a.warpTime) * (b.sourceTime - a.sourceTime) / (b.warpTime - a.warpTime);
            }
        return points.back().sourceTime + (warped - points.back().warpTime);
    }

    const std::vector<WarpMarker>& getPoints() const noexcept { return points; }

private:
    std::vector<WarpMarker> points;
};

struct Point
{
    double clipTime, sourceTime;
};

/** The part of the line that lies inside 0..sourceLength (the line only rises). */
std::vector<Point> clipToSource (const std::vector<Point>& line, double sourceLength)
{
    std::vector<Point> result;
    for (size_t k = 0; k < line.size(); ++k)
    {
        auto p = line[k];
        if (k > 0)
        {
            auto q = line[k - 1];
            // Finds where the segment from q to p meets a level. From clip 0, source -1 to clip 2,
            // source 3, level 0 gives f = 0.25 and so clip time 0.5.
            auto cross = [&] (double level)
            {
                auto f = (level - q.sourceTime) / (p.sourceTime - q.sourceTime);
                return Point { q.clipTime + f * (p.clipTime - q.clipTime), level };
            };
            // The strict comparisons keep the divisor in cross above zero, and leave a point lying
            // exactly on a limit to the test below, so it is added once. One segment may cross
            // both limits; the lower comes first.
            if (q.sourceTime < 0.0 && p.sourceTime > 0.0)
                result.push_back (cross (0.0));
            if (q.sourceTime < sourceLength && p.sourceTime > sourceLength)
            {
                result.push_back (cross (sourceLength));
                break;
            }
        }
        if (p.sourceTime >= 0.0 && p.sourceTime <= sourceLength)
            result.push_back (p);
    }
    return result;
}
} // namespace

StretchMap buildStretchMap (const AudioClipBase& clip, juce::int64 decodedSourceLength, double rate)
{
    StretchMap map;
    // Set before the early return, so a map without any stretch still carries the pitch.
    map.pitchSemitones = clip.getPitchChange();
    auto start = clip.getStart();
    auto length = clip.getEnd() - start;
    auto offset = clip.getOffset();
    // Written as negated comparisons so that NaN is turned away too.
    if (!(rate > 0.0) || decodedSourceLength < 2 || !(length > 0.0))
        return map;

    auto& tempo = clip.edit.getTempoSequence();
    auto fileBpm = clip.getLoopInfo().getBpm (clip.getWaveInfo());
    auto followsTempo = clip.getAutoTempo() && fileBpm > 0.0 && std::isfinite (fileBpm);
    auto speed = clip.getSpeedRatio();
    auto startBeat = followsTempo ? tempo.toBeats (start) : 0.0;

    // With a file at 120 bpm in an edit at a steady 60, two seconds of clip are two beats, which
    // is 2 * 60 / 120 = 1 s of content.
    auto contentAt = [&] (double t)
    { return followsTempo ? offset + (tempo.toBeats (start + t) - startBeat) * 60.0 / fileBpm : offset + t * speed; };
    // The inverse of contentAt, used to place warp markers in clip time. At speed 2 and offset 1,
    // content 5 lies at clip time 2.
    auto clipTimeOfContent = [&] (double content)
    {
        return followsTempo ? tempo.toTime (startBeat + (content - offset) * fileBpm / 60.0) - start
                            : (content - offset) / speed;
    };

    std::optional<WarpInverse> warp;
    if (clip.getWarpTime())
        warp.emplace (clip.getWarpTimeManager().getMarkers());

    // where the line bends: the clip's ends, the warp markers and the tempo changes; ramps
    // are followed on a grid that keeps clear of the bends
    std::vector<double> bends { 0.0, length };
    if (warp)
        for (auto& m : warp->getPoints())
            bends.push_back (clipTimeOfContent (m.warpTime));
    if (followsTempo)
        for (int i = 0; i < tempo.getNumTempos(); ++i)
            bends.push_back (tempo.getTempo (i)->getStartTime() - start);
    // Drops bends outside the clip and any NaN, which would upset the sort. The two ends stay.
    std::erase_if (bends, [&] (double t) { return !(t >= 0.0 && t <= length); });
    std::sort (bends.begin(), bends.end());

    // Grid times go into a copy, because the search below needs bends to stay sorted.
    auto times = bends;
    if (followsTempo)
    {
        constexpr double grid = 0.05, clearance = 0.02;
        for (double t = grid; t < length; t += grid)
        {
            // The first bend at or after t and the one before it are the nearest on each side, so
            // checking these two is enough. A bend at 0.06 rules out the grid time 0.05.
            auto nearest = std::lower_bound (bends.begin(), bends.end(), t);
            auto clear = (nearest == bends.end() || *nearest - t > clearance) &&
                         (nearest == bends.begin() || t - *(nearest - 1) > clearance);
            if (clear)
                times.push_back (t);
        }
        std::sort (times.begin(), times.end());
    }

    std::vector<Point> line;
    for (auto t : times)
    {
        auto content = contentAt (t);
        line.push_back ({ t, warp ? warp->toSource (content) : content });
    }
    auto inside = clipToSource (line, (double)decodedSourceLength / rate);

    // in samples, both sides strictly rising
    std::vector<TimeStretcher::KeyFrame> frames;
    for (auto& p : inside)
    {
        TimeStretcher::KeyFrame k { (juce::int64)std::llround (p.sourceTime * rate),
                                    (juce::int64)std::llround (p.clipTime * rate) };
        k.input = juce::jlimit<juce::int64> (0, decodedSourceLength, k.input);
        // Points that round to the same sample on either side are left out, as are repeated bends.
        if (frames.empty() || (k.input > frames.back().input && k.output > frames.back().output))
            frames.push_back (k);
    }
    if (frames.size() < 2)
        return map;

    map.outputStart = frames.front().output;
    map.outputLength = frames.back().output - map.outputStart;
    map.sourceStart = frames.front().input;
    map.sourceLength = frames.back().input - map.sourceStart;
    // The outer frames are already held by the starts and lengths. Input/output frames 100/0,
    // 200/300 and 400/500 leave one key frame, 100/300, with a source length of 300 and an output
    // length of 500.
    for (size_t i = 1; i + 1 < frames.size(); ++i)
        map.keyFrames.push_back ({ frames[i].input - map.sourceStart, frames[i].output - map.outputStart });
    return map;
}
} // namespace nq::te
