#include "nq/ampsim/artwork/RigFaces.h"

#include "nq/ampsim/Module.h"
#include "nq/ampsim/amp/AmpModel.h"

namespace nq::ampsim
{
plugins::ui::FaceDescription ampFace (const AmpModel& model, const juce::String& prefix)
{
    plugins::ui::FaceDescription face;
    face.assetId = "amp-face/" + model.id;
    face.title = model.name;
    for (auto [name, x] : { std::pair { "gain", 300.0f }, std::pair { "master", 900.0f } })
    {
        plugins::ui::FaceControl knob;
        knob.parameterId = prefix + "." + name;
        knob.x = x;
        knob.y = 170.0f;
        knob.size = 80.0f;
        knob.assetId = "knob/chicken-head-black";
        face.controls.push_back (knob);
    }
    return face;
}

plugins::ui::FaceDescription pedalFace (const plugins::ui::AssetLibrary& library, Module& module,
                                        juce::AudioProcessorValueTreeState&)
{
    const auto& info = module.getInfo();
    plugins::ui::FaceDescription face;
    const auto assetId = "pedal-face/" + info.kind;
    if (library.contains (assetId))
        face.assetId = assetId;
    face.title = info.name;
    if (info.hasBypass())
    {
        plugins::ui::FaceControl led;
        led.kind = plugins::ui::FaceControl::Kind::led;
        led.parameterId = info.id + ".bypass";
        led.x = 100.0f;
        led.y = 40.0f;
        led.size = 16.0f;
        led.assetId = "led/red";
        led.inverted = true;
        face.controls.push_back (led);
        plugins::ui::FaceControl footswitch;
        footswitch.kind = plugins::ui::FaceControl::Kind::footswitch;
        footswitch.parameterId = info.id + ".bypass";
        footswitch.x = 100.0f;
        footswitch.y = 280.0f;
        footswitch.size = 56.0f;
        footswitch.assetId = "footswitch/chrome";
        face.controls.push_back (footswitch);
    }
    return face;
}
} // namespace nq::ampsim
