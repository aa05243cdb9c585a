#pragma once

#include <juce_core/juce_core.h>

/** Names and value ranges of the controller types of MIDI clips: 0..127 the controller
    numbers, 4100 poly aftertouch, 4101 pitch bend, 4103 channel aftertouch. */
namespace nq::services::controllerTypes
{
constexpr int polyAftertouch = 4100;
constexpr int pitchBend = 4101;
constexpr int channelAftertouch = 4103;

bool isPitchBend (int type);
/** 16383 for pitch bend, else 127. */
int maxValue (int type);
/** The resting value: 8192 for pitch bend, else 0. */
int defaultValue (int type);
/** The display name, translated. */
juce::String name (int type);
} // namespace nq::services::controllerTypes
