#pragma once

#include "nq/ampsim/ui3d/StudioState.h"

#include "nq/plugins/ui3d/Scene.h"

#include <array>
#include <vector>

namespace nq::ampsim::ui3d
{
/** One guitar cabinet as it is recorded: body, baffle, speakers, grille cloth, feet, jack plate,
    the two close microphones and, with a room chosen, the room and its microphone pair. Plain
    data, rebuilt whole by `build`; message thread. */
class StudioScene
{
public:
    using Vec3 = plugins::ui3d::Vec3;

    enum class View : int
    {
        room = 0,
        cab = 1,
        mic1 = 2,
        mic2 = 3,
        above = 4
    };

    /** Replaces everything by the studio of the state. Set `inRoom` first where the owner has a
        room of its own. */
    void build (const StudioState& state);

    plugins::ui3d::Framing getFraming (View) const noexcept;
    plugins::ui3d::CameraLimits getCameraLimits() const noexcept;

    /** Appends one microphone with its ring (unless the colour is transparent) and stand, and
        leaves its cable point in `cablePoint`. side -1 or +1 shifts the stand's foot. */
    void addMic (const juce::String& type, Vec3 position, Vec3 direction, juce::Colour colour, float side);

    plugins::ui3d::Scene scene;
    StudioState state;
    std::array<Vec3, 2> micPositions {}; // capsule points of close microphones 1 and 2
    std::array<Vec3, 2> micAims {}; // the points on the grille cloth they face
    std::array<Vec3, 2> micCablePoints {};
    Vec3 cablePoint {};
    std::vector<Vec3> speakerCentres; // relative to the cabinet's centre
    float speakerRadius = 0.122f;
    float baffleHalfWidth = 0.0f, baffleHalfHeight = 0.0f;
    float cabCentreY = 0.3f;
    float grilleZ = 0.012f;
    bool inRoom = false; // the rig room draws floor and walls itself
    Vec3 boundsMin {}, boundsMax {};

    /** The microphone colours used everywhere (ARGB). */
    static constexpr juce::uint32 mic1Colour = 0xff4f8cff;
    static constexpr juce::uint32 mic2Colour = 0xfff5a623;

private:
    void buildCabinet();
    void placeMicrophones();
    void buildRoom();
    void setLighting();
};
} // namespace nq::ampsim::ui3d
