#pragma once

#include "nq/products/ui/AssetLibrary.h"
#include "nq/products/ui/FaceDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::ampsim
{
struct AmpModel;
class Module;

/** The front face of an amplifier model whose controls are named by the prefix ("amp" gives
    "amp.gain" ...): face asset "amp-face/" + model id, the model's name as title. */
plugins::ui::FaceDescription ampFace (const AmpModel& model, const juce::String& prefix);

/** The front face of a pedal: its "pedal-face/" asset when the library has one (else none), the
    module's name as title, a bypass LED and footswitch. */
plugins::ui::FaceDescription pedalFace (const plugins::ui::AssetLibrary& library, Module& module,
                                        juce::AudioProcessorValueTreeState& parameters);
} // namespace nq::ampsim
