/*
 * Each public function wraps a factory that binds a scene to the plug-in's parameter state by id,
 * and sceneSection stores it with a title and a height. No scene is built until that factory is
 * called. The factories hold the plug-in by reference, so it must outlive every section made from
 * it.
 */
#include "nq/plugins/effects/DisplaySections.h"

#include "nq/plugins/ui/FilterScene.h"
#include "nq/plugins/ui/TimeScenes.h"

namespace nq::plugins::display
{

namespace
{
ui::Section sceneSection (int height, std::function<std::unique_ptr<juce::Component>()> factory)
{
    ui::Section section;
    section.title = juce::translate ("Display");
    section.customViewHeight = height;
    section.customView = std::move (factory);
    return section;
}
}

ui::Section echo (InternalPlugin& plugin, std::function<float()> delaySeconds, bool stereo)
{
    return sceneSection (170, [&plugin, delaySeconds, stereo]() -> std::unique_ptr<juce::Component>
                         {
                             // An empty id stands for a parameter the effect lacks: with stereo
                             // false both "pingpong" and "rtime" are left out.
                             ui::EchoOptions options { delaySeconds, "time", "sync", "note", "feedback",
                                                       stereo ? "pingpong" : "", stereo ? "rtime" : "", "mix" };
                             return ui::makeEchoScene (plugin.getParameterState(), std::move (options)); });
}

ui::Section decay (InternalPlugin& plugin)
{
    return sceneSection (170, [&plugin]() -> std::unique_ptr<juce::Component>
                         { return ui::makeDecayScene (plugin.getParameterState(), { "predelay", "decay", "damping", "early", "mix" }); });
}

ui::Section lfo (InternalPlugin& plugin, std::function<float()> rateHz, const char* caption, const char* shapeId, const char* widthId)
{
    // The caption is kept as a bare pointer and translated only when the factory runs, so it and
    // both ids must stay alive until then, as string literals do.
    return sceneSection (150, [&plugin, rateHz, caption, shapeId, widthId]() -> std::unique_ptr<juce::Component>
                         { return ui::makeLfoScene (plugin.getParameterState(), { rateHz, "rate", "depth", shapeId, widthId, juce::translate (caption) }); });
}

ui::Section filter (InternalPlugin& plugin)
{
    return sceneSection (170, [&plugin]() -> std::unique_ptr<juce::Component>
                         { return ui::makeFilterScene (plugin.getParameterState(), { "type", "cutoff", "resonance", "lfodepth" }); });
}

} // namespace nq::plugins::display
