/*
 * Maps a controller type number to its value range, resting value and translated label. The range
 * and resting value both hang on isPitchBend, while name handles fixed labels first and builds the
 * rest.
 */
#include "nq/services/midi/ControllerTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace nq::services::controllerTypes
{
bool isPitchBend (int type) { return type == pitchBend; }
int maxValue (int type) { return isPitchBend (type) ? 16383 : 127; }
int defaultValue (int type) { return isPitchBend (type) ? 8192 : 0; }

juce::String name (int type)
{
    switch (type)
    {
        case 1: return TRANS ("Mod wheel (CC1)");
        case 64: return TRANS ("Sustain (CC64)");
        case 66: return TRANS ("Sostenuto (CC66)");
        case 67: return TRANS ("Soft (CC67)");
        case polyAftertouch: return TRANS ("Poly aftertouch");
        case pitchBend: return TRANS ("Pitch bend");
        case channelAftertouch: return TRANS ("Aftertouch");
        default: break;
    }
    // Type 7 gives "CC7" plus JUCE's name in brackets; 4102 stays "CC4102", as does a number JUCE
    // has no name for.
    auto text = "CC" + juce::String (type);
    if (type >= 0 && type <= 127)
        if (const auto* known = juce::MidiMessage::getControllerName (type))
            text << " (" << known << ")";
    return text;
}
} // namespace nq::services::controllerTypes
