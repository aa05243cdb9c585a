#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/plugins/ui/AssetLibrary.h"
#include "nq/plugins/ui/FaceDescription.h"

namespace nq::ampsim
{
/** The face of an amplifier model, 1200 x 300 face units: a channel selector when the model has
    several channels, the knobs and switches its panel offers in one row over the span 300 to 1150
    at y 170, then an unbound pilot lamp at (1170, 170). Parameter ids are prefix + "." + name, the
    prefix being the amplifier module's id. Message thread (channel names are translated). */
plugins::ui::FaceDescription ampFace (const AmpModel& model, const juce::String& prefix);

/** The face of a pedal module: its panel's non-switch parameters as knobs and selectors in a grid
    of up to two rows (or as the treadle of a treadle face), the bypass LED and, except on treadle
    faces, the bypass footswitch. A built pedal takes its model's face template, name, colour and
    knob labels. Empty (no asset, no controls) when the library lacks the face asset. Message
    thread. */
plugins::ui::FaceDescription pedalFace (const plugins::ui::AssetLibrary& library, Module& module,
                                        juce::AudioProcessorValueTreeState& parameters);
} // namespace nq::ampsim
