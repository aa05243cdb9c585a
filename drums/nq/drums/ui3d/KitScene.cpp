/*
 * Turns the plugin's parameters into a KitLook and judges whether two looks differ enough to
 * matter. readKitLook takes a snapshot of the piece, microphone and room values, and scene
 * building works from that snapshot alone. Equality has a tolerance, so it is not transitive: room
 * sizes 1.000, 1.004 and 1.008 match from step to step, yet the first and last differ.
 */
#include "nq/drums/ui3d/KitScene.h"

#include "nq/drums/processor/ParameterIds.h"

#include <cmath>

namespace nq::drums::ui3d
{
KitLook::KitLook()
{
    for (auto& piece : pieces)
        piece = { 0, 0, true, false, 10.0f };
}

bool KitLook::operator== (const KitLook& other) const noexcept
{
    // A hair of slack over the tolerance, so that exactly 0.005 or 0.05 apart still compares
    // equal despite the rounding of the float difference.
    constexpr float slack = 1e-6f;
    if (roomType != other.roomType || std::abs (roomSize - other.roomSize) > 0.005f + slack ||
        micTypes != other.micTypes)
        return false;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const auto& a = pieces[i];
        const auto& b = other.pieces[i];
        if (a.model != b.model || a.head != b.head || a.wires != b.wires || a.port != b.port ||
            std::abs (a.portSize - b.portSize) > 0.05f + slack)
            return false;
    }
    return true;
}

KitLook readKitLook (juce::AudioProcessorValueTreeState& state)
{
    const auto raw = [&state] (const juce::String& id) -> std::optional<float>
    {
        if (auto* value = state.getRawParameterValue (id))
            return value->load();
        return std::nullopt;
    };
    // A parameter that does not exist reads as 0, so its switch is off and its port size is 0,
    // whatever the KitLook constructor had set.
    const auto piece = [&raw] (Piece p, const char* name)
    { return raw (parameterIds::piece (p, name)).value_or (0.0f); };
    const auto rounded = [] (float value) { return static_cast<std::int32_t> (std::lround (value)); };

    KitLook look;
    for (const Piece p : allPieces)
    {
        auto& l = look.pieces[static_cast<std::size_t> (p)];
        l.model = rounded (piece (p, "model"));
        l.head = rounded (piece (p, "head"));
        l.wires = piece (p, "wires") >= 0.5f;
        l.port = piece (p, "port") >= 0.5f;
        l.portSize = piece (p, "portSize");
    }
    for (const Piece p : allPieces)
        look.micTypes[static_cast<std::size_t> (p)] = rounded (piece (p, "micType"));
    // Unlike the piece values, a missing room parameter leaves KitLook's default in place: type 0,
    // size 1.0.
    if (const auto type = raw ("room.type"))
        look.roomType = rounded (*type);
    if (const auto size = raw ("room.size"))
        look.roomSize = *size;
    return look;
}

std::int32_t micTypeForSlot (const KitLook& look, int slot) noexcept
{
    if (slot >= 0 && slot < pieceCount)
        return look.micTypes[static_cast<std::size_t> (slot)];
    // Fixed types for slots without a setting of their own; 16, 17 and a negative slot take the
    // default.
    switch (slot)
    {
        case 12: return 3;
        case 13: return 0;
        case 14:
        case 15: return 2;
        default: return 3;
    }
}
} // namespace nq::drums::ui3d
