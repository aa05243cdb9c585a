/*
 * Describes the animated views on effect panels without building them: each function returns a
 * section with a title, a height and a factory that creates the component when it is called. The
 * factories copy the small values and callbacks they need but hold the plug-in and the level probe
 * by reference, so both must outlive any call of a factory. Scenes find their parameters by id, so
 * the id strings here must match those in the effect's layout. sceneSection fills in the shared
 * "Display" frame, while compressorCurve builds its own under "Curve".
 */
#include "nq/plugins/effects/DisplaySections.h"

#include "nq/plugins/ui/EffectScenes.h"
#include "nq/plugins/ui/LevelHistoryScene.h"
#include "nq/plugins/ui/TransferView.h"
#include "nq/plugins/ui/FilterScene.h"
#include "nq/plugins/ui/TimeScenes.h"

namespace nq::plugins
{

namespace
{
// Only stores the factory, so a view costs nothing until a panel asks for it. The title is
// translated at this call, in the language set at that moment.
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
    return sceneSection (170,
                         [&plugin, delaySeconds, stereo]() -> std::unique_ptr<juce::Component>
                         {
                             // An empty id stands for a control the effect lacks: with stereo
                             // false both "pingpong" and "rtime" are left blank, so no such
                             // parameter is named to the scene.
                             ui::EchoOptions options {
                                 delaySeconds,          "time", "sync", "note", "feedback", stereo ? "pingpong" : "",
                                 stereo ? "rtime" : "", "mix"
                             };
                             return ui::makeEchoScene (plugin.getParameterState(), std::move (options));
                         });
}

ui::Section decay (InternalPlugin& plugin)
{
    return sceneSection (
        170,
        [&plugin]() -> std::unique_ptr<juce::Component> {
            return ui::makeDecayScene (plugin.getParameterState(), { "predelay", "decay", "damping", "early", "mix" });
        });
}

ui::Section lfo (InternalPlugin& plugin, std::function<float()> rateHz, const char* caption, const char* shapeId,
                 const char* widthId)
{
    // The caption and ids are captured as bare pointers, not copied text, so they must still be
    // valid when the factory runs; string literals are. The caption is translated at that point
    // too, not when the section is made.
    return sceneSection (150,
                         [&plugin, rateHz, caption, shapeId, widthId]() -> std::unique_ptr<juce::Component>
                         {
                             return ui::makeLfoScene (
                                 plugin.getParameterState(),
                                 { rateHz, "rate", "depth", shapeId, widthId, juce::translate (caption) });
                         });
}

ui::Section filter (InternalPlugin& plugin)
{
    return sceneSection (
        170,
        [&plugin]() -> std::unique_ptr<juce::Component> {
            return ui::makeFilterScene (plugin.getParameterState(), { "type", "cutoff", "resonance", "lfodepth" });
        });
}

ui::Section stereo (InternalPlugin& plugin, std::function<float()> correlation)
{
    return sceneSection (170,
                         [&plugin, correlation]() -> std::unique_ptr<juce::Component>
                         { return ui::makeStereoScene (plugin.getParameterState(), "width", correlation); });
}

ui::Section crush (InternalPlugin& plugin)
{
    return sceneSection (150,
                         [&plugin]() -> std::unique_ptr<juce::Component>
                         { return ui::makeCrushScene (plugin.getParameterState(), "bits", "rate"); });
}

ui::Section transient (InternalPlugin& plugin)
{
    return sceneSection (150,
                         [&plugin]() -> std::unique_ptr<juce::Component>
                         { return ui::makeTransientScene (plugin.getParameterState(), "attack", "sustain"); });
}

ui::Section pitch (InternalPlugin& plugin)
{
    return sceneSection (120,
                         [&plugin]() -> std::unique_ptr<juce::Component>
                         { return ui::makePitchScene (plugin.getParameterState(), "semitones", "cents"); });
}

ui::Section signal (InternalPlugin& plugin)
{
    return sceneSection (
        130,
        [&plugin]() -> std::unique_ptr<juce::Component>
        { return ui::makeSignalScene (plugin.getParameterState(), "type", "frequency", "level", "on"); });
}

ui::Section rotor (std::function<float()> hornRateHz)
{
    return sceneSection (
        150, [hornRateHz]() -> std::unique_ptr<juce::Component> { return ui::makeRotorScene (hornRateHz); });
}

ui::Section levelHistory (InternalPlugin& plugin, ui::LevelProbe& inputProbe, ui::LevelHistoryOptions options)
{
    // Set before options moves into the factory below, so the factory's copy carries the probe as
    // its level source.
    options.levelDb = [&inputProbe] { return inputProbe.readDb(); };
    // The lambda is not mutable, so it passes its options on as const and keeps them intact for
    // another call.
    return sceneSection (150,
                         [&plugin, options = std::move (options)]() -> std::unique_ptr<juce::Component>
                         { return ui::makeLevelHistoryScene (plugin.getParameterState(), options); });
}

ui::Section compressorCurve (std::function<float (float)> transferDb, std::function<float()> levelDb)
{
    ui::Section curve;
    curve.title = juce::translate ("Curve");
    curve.customViewHeight = 200;
    // transferDb is captured by value twice, once to draw the curve and once to place the dot, so
    // both follow the same function.
    curve.customView = [transferDb, levelDb]
    {
        return std::make_unique<ui::TransferView> (
            transferDb,
            ui::TransferView::Axis { -60.0f, 0.0f, juce::translate ("Input dB"), { -48.0f, -36.0f, -24.0f, -12.0f } },
            ui::TransferView::Axis {
                -60.0f, 12.0f, juce::translate ("Output dB"), { -48.0f, -36.0f, -24.0f, -12.0f, 0.0f } },
            [transferDb, levelDb]() -> std::optional<juce::Point<float>>
            {
                // Read once, so that both coordinates of the dot belong to the same level even if
                // the detector moves on meanwhile.
                const auto level = levelDb();
                // Hides the dot near the left edge of the axis, which starts at -60: a level of
                // -59.5 gives none, while -24 gives one at -24 across and transferDb (-24) up.
                if (level < -59.0f)
                    return std::nullopt;
                return juce::Point<float> { level, transferDb (level) };
            });
    };
    return curve;
}

} // namespace nq::plugins
