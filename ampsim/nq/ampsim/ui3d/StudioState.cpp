/*
 * Turns a cabinet module's records, its parameters and an artwork style into one StudioState
 * value, and compares two such values. readStudioState() picks the model first, then the speaker,
 * whose default depends on that model, then the microphones, the room and the colours. Parameters
 * are read through plainValue() or indexValue(), so a missing one gives a default instead of a
 * failure. sameGeometry() tells whether a picture built from one state also fits another.
 */
#include "nq/ampsim/ui3d/StudioState.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/ui3d/StyleColour.h"

#include <optional>

namespace nq::ampsim::ui3d
{
namespace
{
/** The parameter's plain value, or nothing when the tree has no such parameter. */
std::optional<float> plainValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    // getValue() is normalised to 0..1, so it has to pass through the parameter's own range before
    // it means centimetres, degrees or a list index.
    if (auto* parameter = parameters.getParameter (id))
        return parameter->convertFrom0to1 (parameter->getValue());
    return std::nullopt;
}

/** A truncated index parameter clamped to the list; 0 when missing or negative. */
int indexValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, size_t count)
{
    // The count must be at least 1, since an empty list would give index -1; readStudioState()
    // checks its lists before it calls this. With 4 entries, 2.7 gives 2 and 9 gives 3.
    const auto value = plainValue (parameters, id);
    // Written as a negated >= so that NaN also ends up at 0 and never reaches the cast to int.
    if (!value || !(*value >= 0.0f))
        return 0;
    return std::min (static_cast<int> (*value), static_cast<int> (count) - 1);
}

bool sameRoomValues (const StudioRoomValues& a, const StudioRoomValues& b)
{
    // The enabled flag is left out; sameGeometry() compares roomEnabled instead, which
    // readStudioState() fills from the same spec.present.
    for (int i = 0; i < 3; ++i)
        if (a.wallAbsorption[i] != b.wallAbsorption[i] || a.floorAbsorption[i] != b.floorAbsorption[i])
            return false;
    return a.width == b.width && a.height == b.height && a.length == b.length && a.cabinetX == b.cabinetX &&
           a.cabinetZ == b.cabinetZ;
}

bool sameMic (const MicState& a, const MicState& b)
{
    return a.type == b.type && a.axis == b.axis && a.distance == b.distance && a.angle == b.angle;
}
} // namespace

juce::String micParameter (const juce::String& cabId, int index, const char* suffix)
{
    return cabId + ".mic" + juce::String (index + 1) + suffix;
}

bool StudioState::sameGeometry (const StudioState& o) const
{
    // Comparisons are exact, so the smallest parameter change counts as a new picture. Room
    // values, distance and room microphone count even while the room is off. A new field that
    // affects the picture has to be added here, or its changes go unnoticed.
    return cabId == o.cabId && openBack == o.openBack && width == o.width && height == o.height && depth == o.depth &&
           openFraction == o.openFraction && speakerPositions.size() == o.speakerPositions.size() &&
           coneRadius == o.coneRadius && dustCapRadius == o.dustCapRadius && coneDepth == o.coneDepth &&
           sameMic (mics[0], o.mics[0]) && sameMic (mics[1], o.mics[1]) && roomEnabled == o.roomEnabled &&
           sameRoomValues (room, o.room) && slant == o.slant && roomDistance == o.roomDistance &&
           roomMicType == o.roomMicType && grille == o.grille && coveringColour == o.coveringColour &&
           clothColour == o.clothColour && pattern == o.pattern;
}

StudioState readStudioState (juce::AudioProcessorValueTreeState& parameters, const CabModule& cab,
                             const plugins::ui::AssetLibrary& assets, int modelOverride)
{
    // With no models, speakers or microphones the defaults are returned, with an empty cabId. Past
    // this check, front(), mics[0] and the index lookups below have an entry to refer to.
    StudioState state;
    const auto& id = cab.getInfo().id;
    const auto& models = cab.getModels();
    const auto& speakers = cab.getSpeakers();
    const auto& mics = cab.getMics();
    if (models.empty() || speakers.empty() || mics.empty())
        return state;

    // The override is clamped only at the top: with 3 models an override of 7 shows the last one,
    // while a negative value means that the parameter decides.
    const auto modelIndex = modelOverride >= 0 ? std::min (modelOverride, static_cast<int> (models.size()) - 1)
                                               : indexValue (parameters, id + ".model", models.size());
    const auto& model = models[static_cast<size_t> (modelIndex)];
    // This is the id of the model record, whereas the parameter names below are built from the
    // module's own id.
    state.cabId = model.id;
    state.openBack = model.openBack;
    state.width = model.width;
    state.height = model.height;
    state.depth = model.depth;
    state.openFraction = model.openFraction;
    state.damping = model.damping;
    state.speakerPositions = model.speakers;

    const SpeakerModel* speaker = nullptr;
    if (const auto chosen = plainValue (parameters, id + ".speaker"))
    {
        // Index 0 stands for the model's default speaker and 1 to N for the list, hence the v - 1.
        // A value of 2 picks speakers[1]; anything outside 1 to N falls through to the default.
        const auto v = static_cast<int> (*chosen);
        if (v >= 1 && v <= static_cast<int> (speakers.size()))
            speaker = &speakers[static_cast<size_t> (v - 1)];
    }
    if (speaker == nullptr)
    {
        // The first speaker stays chosen when no record carries the model's default id, so the
        // pointer is never null below.
        speaker = &speakers.front();
        for (const auto& candidate : speakers)
            if (candidate.id == model.defaultSpeaker)
            {
                speaker = &candidate;
                break;
            }
    }
    state.coneRadius = static_cast<float> (speaker->coneRadius);
    state.dustCapRadius = static_cast<float> (speaker->dustCapRadius);
    state.coneDepth = static_cast<float> (speaker->coneDepth);

    for (int k = 0; k < 2; ++k)
    {
        auto& mic = state.mics[static_cast<size_t> (k)];
        mic.type = mics[static_cast<size_t> (indexValue (parameters, micParameter (id, k, "Type"), mics.size()))].id;
        // The fallbacks 0, 3 and 0 repeat the defaults in MicState and should stay equal to them.
        mic.axis = plainValue (parameters, micParameter (id, k, "Axis")).value_or (0.0f);
        mic.distance = plainValue (parameters, micParameter (id, k, "Distance")).value_or (3.0f);
        mic.angle = plainValue (parameters, micParameter (id, k, "Angle")).value_or (0.0f);
    }

    const auto& rooms = RoomModel::all();
    if (!rooms.empty())
    {
        const auto& spec = rooms[static_cast<size_t> (indexValue (parameters, id + ".room", rooms.size()))].room;
        state.roomEnabled = spec.present;
        // Aggregate initialisation goes by position, so this list must follow the member order of
        // StudioRoomValues; the last value, rearWallToFront, lands in cabinetZ.
        state.room = { spec.present,
                       spec.width,
                       spec.height,
                       spec.length,
                       { spec.wallLow, spec.wallMid, spec.wallHigh },
                       { spec.floorLow, spec.floorMid, spec.floorHigh },
                       spec.cabinetX,
                       spec.rearWallToFront };
    }
    state.roomDistance = plainValue (parameters, id + ".roomDistance").value_or (2.0f);
    // The room pair uses the second microphone record, or the first when there is only one; no
    // parameter selects it.
    state.roomMicType = mics.size() >= 2 ? mics[1].id : mics[0].id;

    const auto info = assets.getAssetInfo ("cab-face/" + model.id);
    if (info.isObject())
    {
        const auto style = info["style"];
        // Passing the current colour as the fallback keeps the default when the style lacks the
        // key or holds unusable text.
        state.coveringColour = styleColour (style, "colour", state.coveringColour);
        state.clothColour = styleColour (style, "panel", state.clothColour);
        if (style.isObject())
        {
            state.pattern = style["pattern"].toString();
            state.slant = style["form"].toString() == "slant";
        }
    }
    return state;
}
} // namespace nq::ampsim::ui3d
