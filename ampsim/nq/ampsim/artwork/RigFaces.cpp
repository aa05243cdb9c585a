/*
 * Turns an amp model or a pedal module into a face description: an asset, a title and a list of
 * controls with positions in face units. Both builders collect the controls first and place them
 * afterwards, because the spacing depends on how many there are. Controls hold parameter ids
 * rather than parameter objects, so an id made here must match the one the module registers. The
 * bypass LED and the lamp are added after the spacing is done and do not take part in it.
 */
#include "nq/ampsim/artwork/RigFaces.h"

#include "nq/ampsim/pedals/CustomPedalModule.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
using plugins::ui::FaceControl;
using plugins::ui::FaceDescription;

// Leaves x and y at their defaults; the callers set the position once the final number of controls
// is known.
FaceControl makeControl (FaceControl::Kind kind, const juce::String& parameterId, float size, const juce::String& asset)
{
    FaceControl control;
    control.kind = kind;
    control.parameterId = parameterId;
    control.size = size;
    control.assetId = asset;
    return control;
}

/** The bypass LED, lit while the module is not bypassed. */
FaceControl bypassLed (const juce::String& moduleId, float x, float y)
{
    auto led = makeControl (FaceControl::Kind::led, parameterId (moduleId, "bypass"), 16.0f, "led/red");
    led.x = x;
    led.y = y;
    led.inverted = true;
    return led;
}
} // namespace

FaceDescription ampFace (const AmpModel& model, const juce::String& prefix)
{
    FaceDescription face;
    face.assetId = "amp-face/" + model.id;
    face.title = model.name;
    face.alwaysShowTitle = model.id == "custom";
    face.titleArea = { 30.0f, 110.0f, 260.0f, 80.0f };
    face.labelColour = juce::Colour (model.labelColour);

    // One knob or switch serves the whole amp, so it is offered as soon as a single channel makes
    // use of it.
    const auto anyChannel = [&model] (auto&& test)
    { return std::any_of (model.channels.begin(), model.channels.end(), test); };
    auto add = [&] (FaceControl::Kind kind, const char* name, float size, const juce::String& asset)
    { face.controls.push_back (makeControl (kind, parameterId (prefix, name), size, asset)); };

    if (model.channels.size() > 1)
    {
        // The choices go to face.controls.back(), so nothing may be added between this call and
        // the loop that fills them.
        add (FaceControl::Kind::selector, "channel", 24.0f, model.switchAsset);
        for (const auto& channel : model.channels)
            face.controls.back().choices.add (juce::translate (channel.name));
    }
    add (FaceControl::Kind::knob, "gain", 80.0f, model.knobAsset);
    if (anyChannel ([] (const AmpModel::Channel& c) { return c.tightHz > 0.0; }))
        add (FaceControl::Kind::knob, "tight", 80.0f, model.knobAsset);
    if (anyChannel ([] (const AmpModel::Channel& c) { return c.brightSwitchable; }))
        add (FaceControl::Kind::toggle, "bright", 24.0f, model.switchAsset);

    const auto& c = model.controls;
    // The order of this table is the left to right order on the panel, after gain, tight and
    // bright.
    const std::pair<bool, const char*> tone[] = { { c.bass, "bass" },           { c.mid, "mid" },
                                                  { c.treble, "treble" },       { c.presence, "presence" },
                                                  { c.resonance, "resonance" }, { c.master, "master" } };
    for (const auto& [offered, name] : tone)
        if (offered)
            add (FaceControl::Kind::knob, name, 80.0f, model.knobAsset);
    if (c.rectifier)
        add (FaceControl::Kind::selector, "rectifier", 24.0f, model.switchAsset);

    // Counted before the lamp is added, so the lamp takes no slot. Gain is always present, which
    // keeps n at 1 or more. Each control sits in the middle of an equal share of 850 units: five
    // controls get 170 each and land at x 385, 555, 725, 895 and 1065.
    const auto n = static_cast<float> (face.controls.size());
    for (size_t i = 0; i < face.controls.size(); ++i)
    {
        face.controls[i].x = 300.0f + (static_cast<float> (i) + 0.5f) * 850.0f / n;
        face.controls[i].y = 170.0f;
    }

    auto lamp = makeControl (FaceControl::Kind::lamp, {}, 32.0f, model.lampAsset);
    lamp.x = 1170.0f;
    lamp.y = 170.0f;
    lamp.showLabel = false;
    face.controls.push_back (lamp);
    return face;
}

FaceDescription pedalFace (const plugins::ui::AssetLibrary& library, Module& module,
                           juce::AudioProcessorValueTreeState& parameters)
{
    const auto& info = module.getInfo();
    // Null for every module that is not a built pedal; the tests on this pointer below choose
    // between the user's model and the module's own data.
    const auto* built = dynamic_cast<const CustomPedalModule*> (&module);

    juce::String asset;
    if (built != nullptr)
        asset = built->getModel().faceTemplate;
    else
    {
        // The module's own face id wins; without one the id is formed from its kind, or from its
        // id when the kind is empty too.
        asset = module.getFaceAssetId();
        if (asset.isEmpty())
            asset = "pedal-face/" + (info.kind.isNotEmpty() ? info.kind : info.id);
    }
    // The kind is dereferenced below for its width and name, so a null must end here with an empty
    // face.
    const auto* kind = library.kindOf (asset);
    if (!library.contains (asset) || kind == nullptr)
        return {};

    FaceDescription face;
    face.assetId = asset;
    face.title = built != nullptr && built->getModel().name.isNotEmpty() ? built->getModel().name : info.name;
    face.alwaysShowTitle = built != nullptr;
    if (built != nullptr)
        face.tint = juce::Colour (built->getModel().colour).withAlpha (0.35f);

    const auto width = static_cast<float> (kind->width);
    face.titleArea = { 10.0f, 175.0f, width - 20.0f, 50.0f };

    // A built pedal shows at most as many controls as its model has knobs. Other modules have no
    // limit here, though the grid below still cuts the list.
    const auto knobLimit = built != nullptr ? built->getModel().knobs.size() : std::numeric_limits<size_t>::max();
    std::vector<FaceControl> candidates;
    for (const auto& section : module.describe().sections)
        for (const auto& control : section.controls)
        {
            // Leaves the inner loop only; the remaining sections are still entered but stop at
            // their first control.
            if (candidates.size() >= knobLimit)
                break;
            if (control.kind != plugins::ui::Control::parameter || control.parameterId.isEmpty())
                continue;
            auto* parameter = parameters.getParameter (control.parameterId);
            // On/off parameters get no place in the grid, and ids without a registered parameter
            // are passed over. Neither counts towards the limit.
            if (parameter == nullptr || dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                continue;
            const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            if (choice != nullptr && choice->choices.size() < 2)
                continue; // a switch with one position would do nothing
            const auto isChoice = choice != nullptr;
            // The knob size of 0 is a placeholder which the grid replaces once it knows the number
            // of rows; selectors keep their 20.
            auto candidate =
                isChoice ? makeControl (FaceControl::Kind::selector, control.parameterId, 20.0f, "switch/toggle-chrome")
                         : makeControl (FaceControl::Kind::knob, control.parameterId, 0.0f, "knob/morrin-black");
            candidate.label = control.text;
            candidates.push_back (candidate);
        }

    // A treadle face binds the first candidate alone and returns early, so further parameters do
    // not appear on it. Without candidates it falls through to the grid.
    if (kind->name == "pedal-face-treadle" && !candidates.empty())
    {
        auto treadle = makeControl (FaceControl::Kind::treadle, candidates.front().parameterId, 48.0f, {});
        treadle.label = candidates.front().label;
        treadle.bounds = { 20.0f, 40.0f, width - 40.0f, 300.0f };
        treadle.x = treadle.bounds.getCentreX();
        treadle.y = treadle.bounds.getCentreY();
        face.controls.push_back (treadle);
        face.controls.push_back (bypassLed (info.id, width - 24.0f, 24.0f));
        return face;
    }

    const size_t perRow = width > 250.0f ? 4 : 3;
    // At most two rows fit: candidates past the eighth on a wide face, or the sixth on a narrow
    // one, are left out.
    const auto placed = std::min (candidates.size(), perRow * 2);
    const auto twoRows = placed > perRow;
    for (size_t i = 0; i < placed; ++i)
    {
        auto control = candidates[i];
        const auto row = i / perRow;
        const auto column = i % perRow;
        // A short last row is spread over the full width. Five controls on a face 200 wide give x
        // 40, 100 and 160 in the first row, then 55 and 145 in the second.
        const auto inRow = std::min (perRow, placed - perRow * row);
        control.x = 10.0f + (static_cast<float> (column) + 0.5f) * (width - 20.0f) / static_cast<float> (inRow);
        control.y = twoRows ? (row == 0 ? 48.0f : 116.0f) : 80.0f;
        if (control.kind == FaceControl::Kind::knob)
            control.size = twoRows ? 46.0f : 60.0f;
        // Knob i of the model names the i-th accepted candidate, so this relies on the panel
        // listing its parameters in the model's knob order.
        if (built != nullptr && i < built->getModel().knobs.size())
            control.label = built->getModel().knobs[i].label;
        face.controls.push_back (control);
    }

    face.controls.push_back (bypassLed (info.id, width / 2.0f, 258.0f));
    // Bound to the same bypass parameter as the LED and inverted in the same way, so both show the
    // same state.
    auto footswitch =
        makeControl (FaceControl::Kind::footswitch, parameterId (info.id, "bypass"), 56.0f, "footswitch/chrome");
    footswitch.x = width / 2.0f;
    footswitch.y = 300.0f;
    footswitch.inverted = true;
    face.controls.push_back (footswitch);
    return face;
}
} // namespace nq::ampsim
