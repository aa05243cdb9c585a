#pragma once

#include "nq/plugins/ui/AssetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>
#include <vector>

namespace nq::ampsim
{
class CabModule;
}

namespace nq::ampsim::ui3d
{
/** One close microphone as its parameters place it. */
struct MicState
{
    juce::String type; // microphone record id
    float axis = 0.0f; // 0 over the speaker centre, 1 over the cone's edge
    float distance = 3.0f; // centimetres in front of the grille cloth
    float angle = 0.0f; // degrees
};

/** The values of one built-in room, without its name. */
struct StudioRoomValues
{
    bool enabled = false;
    double width = 6.0, height = 3.0, length = 5.0;
    double wallAbsorption[3] { 0.2, 0.3, 0.4 }; // 125 Hz, 1 kHz, 8 kHz
    double floorAbsorption[3] { 0.02, 0.03, 0.05 };
    double cabinetX = 3.0; // from the left wall
    double cabinetZ = 1.0; // from the wall behind the cabinet
};

/** What a 3D picture of a cabinet shows, as the cabinet's parameters describe it. A plain value. */
struct StudioState
{
    juce::String cabId;
    bool openBack = false;
    double width = 0.6, height = 0.5, depth = 0.28; // metres
    double openFraction = 1.0;
    double damping = 0.5; // not shown
    std::vector<std::pair<double, double>> speakerPositions { { 0.0, 0.0 } };
    float coneRadius = 0.122f;
    float dustCapRadius = 0.022f;
    float coneDepth = 0.04f;
    std::array<MicState, 2> mics;
    bool roomEnabled = false;
    StudioRoomValues room;
    float roomDistance = 2.0f;
    juce::String roomMicType;
    bool grille = true;
    juce::Colour coveringColour { 0xff1a1a1a };
    juce::Colour clothColour { 0xff3a3530 };
    juce::String pattern;
    bool slant = false;

    /** True when a picture built from either state would look the same (damping and the speaker
        positions' values aside; their count counts). */
    bool sameGeometry (const StudioState& other) const;
};

/** Reads the state from the cabinet's parameters; modelOverride >= 0 shows that cabinet record
    instead of the chosen one. Message thread. */
StudioState readStudioState (juce::AudioProcessorValueTreeState& parameters, const CabModule& cab,
                             const plugins::ui::AssetLibrary& assets, int modelOverride);

/** cabId + ".mic" + (index + 1) + suffix. */
juce::String micParameter (const juce::String& cabId, int index, const char* suffix);
} // namespace nq::ampsim::ui3d
