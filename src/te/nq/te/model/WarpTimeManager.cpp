#include "nq/te/model/WarpTimeManager.h"

#include "nq/te/model/AudioClipBase.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"

#include <cmath>

namespace nq::te
{
namespace
{
juce::ValueTree makeMarker (WarpMarker m)
{
    juce::ValueTree v (IDs::WARPMARKER);
    v.setProperty (IDs::sourceTime, m.sourceTime, nullptr);
    v.setProperty (IDs::warpedTime, m.warpTime, nullptr);
    return v;
}

WarpMarker readMarker (const juce::ValueTree& v)
{
    auto s = (double)v[IDs::sourceTime];
    auto w = (double)v[IDs::warpedTime];
    return { std::isfinite (s) ? s : 0.0, std::isfinite (w) ? w : 0.0 };
}
} // namespace

WarpTimeManager::WarpTimeManager (AudioClipBase& c) : clip (c) {}

double WarpTimeManager::getSourceLength() const { return clip.getWaveInfo().getLengthInSeconds(); }

juce::ValueTree WarpTimeManager::getState (bool createIfMissing) const
{
    auto v = clip.state.getChildWithName (IDs::WARPTIME);
    if (!v.isValid() && createIfMissing)
    {
        v = juce::ValueTree (IDs::WARPTIME);
        clip.state.appendChild (v, clip.edit.getUndoManagerPtr());
    }
    return v;
}

juce::Array<WarpMarker> WarpTimeManager::getMarkers() const
{
    juce::Array<WarpMarker> result;
    for (auto child : getState (false))
        if (child.hasType (IDs::WARPMARKER))
            result.add (readMarker (child));

    if (result.size() < 2)
    {
        auto length = getSourceLength();
        result.clearQuick();
        result.add ({ 0.0, 0.0 });
        result.add ({ length, length });
    }
    return result;
}

void WarpTimeManager::ensureEndMarkers()
{
    auto v = getState (true);
    if (v.getNumChildren() >= 2)
        return;
    auto* um = clip.edit.getUndoManagerPtr();
    v.removeAllChildren (um);
    auto length = getSourceLength();
    v.appendChild (makeMarker ({ 0.0, 0.0 }), um);
    v.appendChild (makeMarker ({ length, length }), um);
}

int WarpTimeManager::insertMarker (WarpMarker m)
{
    ensureEndMarkers();
    auto v = getState (true);
    // between the start and end markers, in source-time order
    int index = v.getNumChildren() - 1;
    for (int i = 1; i < v.getNumChildren() - 1; ++i)
        if (readMarker (v.getChild (i)).sourceTime > m.sourceTime)
        {
            index = i;
            break;
        }
    v.addChild (makeMarker (m), index, clip.edit.getUndoManagerPtr());
    return index;
}

void WarpTimeManager::removeMarker (int index)
{
    auto v = getState (false);
    if (index > 0 && index < v.getNumChildren() - 1)
        v.removeChild (index, clip.edit.getUndoManagerPtr());
}

void WarpTimeManager::removeAllMarkers()
{
    auto v = getState (true);
    v.removeAllChildren (clip.edit.getUndoManagerPtr());
    ensureEndMarkers();
}

double WarpTimeManager::moveMarker (int index, double newWarpTime)
{
    ensureEndMarkers();
    auto v = getState (true);
    if (index < 0 || index >= v.getNumChildren() || !std::isfinite (newWarpTime))
        return 0.0;

    auto lower = index > 0 ? readMarker (v.getChild (index - 1)).warpTime : 0.0;
    auto upper = index < v.getNumChildren() - 1 ? readMarker (v.getChild (index + 1)).warpTime : newWarpTime;
    auto t = juce::jlimit (lower, juce::jmax (lower, upper), newWarpTime);
    v.getChild (index).setProperty (IDs::warpedTime, t, clip.edit.getUndoManagerPtr());
    return t;
}
} // namespace nq::te
