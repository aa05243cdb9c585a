/*
 * Turns the plug-in's parameters into the plain settings structs of the kit. The constructor looks
 * up each id once and keeps a slot with the live value and the default, so later reads need no
 * string search. read() then gathers pieces, microphones, channels, effects and globals into one
 * KitSettings by value. Slots are found by position, so the word tables, the enums and the order
 * of the reads have to agree.
 */
#include "nq/drums/processor/SettingsReader.h"

#include "nq/drums/processor/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
// Word number n fills slot number n, and PieceWord names these positions. A word added, removed or
// moved here needs the same change in the enum, or readPiece takes the wrong parameter without any
// error.
constexpr std::array<const char*, SettingsReader::pieceSlotCount> pieceWords {
    "source",   "model",    "tune",   "decay",       "strike", "stick",       "head",
    "resoTune", "muffling", "glide",  "micPosition", "wires",  "wireTension", "sympathy",
    "port",     "portSize", "weight", "bloom",       "gap",    "micType",     "micDistance"
};
enum PieceWord
{
    source,
    model,
    tune,
    decay,
    strike,
    stick,
    head,
    resoTune,
    muffling,
    glide,
    micPosition,
    wires,
    wireTension,
    sympathy,
    port,
    portSize,
    weight,
    bloom,
    gap,
    micType,
    micDistance
};

// read() addresses these by the literal indices 0 to 4, so level, pan, mute, solo and phase must
// keep this order.
constexpr std::array<const char*, SettingsReader::channelSlotCount> channelWords { "level", "pan", "mute", "solo",
                                                                                   "phase" };
// These are complete ids, used without a prefix. Their order is that of the Global enum below.
constexpr std::array<const char*, SettingsReader::globalSlotCount> globalIds {
    "kit.variation",   "kit.velocityCurve", "room.type",        "room.size",  "room.damping",
    "room.ohAmbience", "room.distance",     "room.compression", "oh.pattern", "oh.height",
    "oh.spacing",      "mics.bleed",        "master.volume"
};
enum Global
{
    variation,
    velocityCurve,
    roomType,
    roomSize,
    roomDamping,
    ohAmbience,
    roomDistance,
    roomCompression,
    ohPattern,
    ohHeight,
    ohSpacing,
    bleed,
    masterVolume
};

// Builds the names in exactly the order in which readEffects consumes them: 6 for gate and filter
// cuts, 4 bands with 3 each, then 11 for compressor, transients and saturation, 29 in all. The
// array must have room for them, as the index is not checked.
std::array<juce::String, SettingsReader::stripSlotCount> stripWords()
{
    std::array<juce::String, SettingsReader::stripSlotCount> words;
    std::size_t i = 0;
    for (const char* word : { "gate", "gateThreshold", "gateRelease", "eq", "eqLowCut", "eqHighCut" })
        words[i++] = word;
    for (const EqualizerPoint& point : equalizerPoints())
        for (const char* suffix : { "Freq", "Gain", "Q" })
            words[i++] = juce::String (point.id) + suffix;
    for (const char* word : { "comp", "compThreshold", "compRatio", "compAttack", "compRelease", "compMakeup", "trans",
                              "transAttack", "transSustain", "sat", "satDrive" })
        words[i++] = word;
    return words;
}

// Choices arrive as floats. Rounding instead of truncating keeps a value such as 2.9999 at index
// 3.
int toIndex (float value) noexcept { return static_cast<int> (std::round (value)); }
bool toBool (float value) noexcept { return value >= 0.5f; }
} // namespace

// The parameters must already exist in the state, because an id that is not found now stays an
// empty slot for the reader's whole life. The slots refer to values the state owns, so the state
// has to outlive the reader.
SettingsReader::SettingsReader (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (const Piece piece : allPieces)
        for (std::size_t w = 0; w < pieceWords.size(); ++w)
            pieceSlots[static_cast<std::size_t> (piece)][w] = find (parameterIds::piece (piece, pieceWords[w]));
    for (int c = 0; c < channelCount; ++c)
        for (std::size_t w = 0; w < channelWords.size(); ++w)
            channelSlots[static_cast<std::size_t> (c)][w] =
                find (parameterIds::channel (static_cast<Channel> (c), channelWords[w]));
    const auto words = stripWords();
    // Strip numbers below channelCount give channel ids; the one after them gives the master's,
    // which is the slot row readEffects falls back to.
    for (std::size_t strip = 0; strip < stripSlots.size(); ++strip)
        for (std::size_t w = 0; w < words.size(); ++w)
            stripSlots[strip][w] = find (parameterIds::effect (strip, words[w].toRawUTF8()));
    for (std::size_t g = 0; g < globalIds.size(); ++g)
        globalSlots[g] = find (globalIds[g]);
}

SettingsReader::Slot SettingsReader::find (const juce::String& id) const
{
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        return {};
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    // getDefaultValue() is normalised to 0..1, whereas the raw value is in the parameter's own
    // units. The conversion brings both to the same scale: with a linear range of 0 to 50, a
    // normalised default of 0.5 becomes 25. A parameter that is not ranged is taken as 0..1
    // already.
    const float fallback =
        ranged != nullptr ? ranged->convertFrom0to1 (ranged->getDefaultValue()) : parameter->getDefaultValue();
    const auto range = ranged != nullptr ? ranged->getNormalisableRange().getRange() : juce::Range<float> (0.0f, 1.0f);
    return { plugins::PlainValue (state.getRawParameterValue (id), range.getStart(), range.getEnd(), fallback),
             fallback };
}

float SettingsReader::get (const Slot& slot, bool useDefault) noexcept
{
    // The stored default answers for a missing parameter as well as for a requested reference
    // reading.
    if (!slot.value || useDefault)
        return slot.fallback;
    return slot.value.load();
}

// With reference set, the parameters are read at their defaults, which describes the piece as it
// is before the user changes it. The variation is handed in by the caller and used as it is in
// both cases.
PieceSettings SettingsReader::readPiece (int piece, float kitVariation, bool reference) const noexcept
{
    const auto& slots = pieceSlots[static_cast<std::size_t> (std::clamp (piece, 0, pieceCount - 1))];
    auto value = [&] (PieceWord word) { return get (slots[static_cast<std::size_t> (word)], reference); };
    auto has = [&] (PieceWord word) { return static_cast<bool> (slots[static_cast<std::size_t> (word)].value); };
    PieceSettings s;
    s.model = toIndex (value (model));
    s.tune = value (tune);
    s.resoTune = value (resoTune);
    // The first choice maps to -1 and the following ones to 0, 1 and so on. A piece without this
    // parameter also gets -1, the same as the first choice.
    s.head = has (head) ? toIndex (value (head)) - 1 : -1;
    s.muffling = value (muffling);
    s.decay = value (decay);
    s.strike = value (strike);
    s.stick = toIndex (value (stick));
    s.glide = value (glide);
    s.wires = toBool (value (wires));
    s.wireTension = value (wireTension);
    s.sympathy = value (sympathy);
    s.port = toBool (value (port));
    s.portSize = value (portSize);
    // A missing weight counts as 1, which leaves a thickness multiplied by it unchanged.
    s.weight = has (weight) ? value (weight) : 1.0f;
    s.bloom = value (bloom);
    s.gap = value (gap);
    s.micPosition = has (micPosition) ? value (micPosition) : 0.6f;
    s.micDistance = value (micDistance);
    s.variation = kitVariation;
    // Source choice 0 is the recording.
    s.preferMeasured = toIndex (value (source)) == 0;
    return s;
}

EffectSettings SettingsReader::readEffects (std::size_t strip) const noexcept
{
    // Any strip number past the channels is brought down to channelCount, the master's row.
    const auto& slots = stripSlots[std::min<std::size_t> (strip, channelCount)];
    std::size_t i = 0;
    // Each call moves on by one slot, so the statements below must stay in the order of
    // stripWords(). Leaving one out would shift the values of all that follow.
    auto next = [&] { return get (slots[i++], false); };
    EffectSettings e;
    e.gate = toBool (next());
    e.gateThreshold = next();
    e.gateRelease = next();
    e.eq = toBool (next());
    e.eqLowCut = next();
    e.eqHighCut = next();
    for (auto& band : e.bands)
    {
        band.freq = next();
        band.gain = next();
        band.q = next();
    }
    e.comp = toBool (next());
    e.compThreshold = next();
    e.compRatio = next();
    e.compAttack = next();
    e.compRelease = next();
    e.compMakeup = next();
    e.trans = toBool (next());
    e.transAttack = next();
    e.transSustain = next();
    e.sat = toBool (next());
    e.satDrive = next();
    return e;
}

RoomShape SettingsReader::readRoom() const noexcept
{
    const auto rooms = roomDefinitions();
    // The clamp keeps the index inside the room table: with five rooms a value of 7 picks index 4.
    // The table must not be empty.
    const int type = std::clamp (toIndex (get (globalSlots[roomType], false)), 0, static_cast<int> (rooms.size()) - 1);
    return RoomShape (rooms[static_cast<std::size_t> (type)], get (globalSlots[roomSize], false),
                      get (globalSlots[roomDamping], false));
}

MicSetup SettingsReader::readMicSetup() const noexcept
{
    MicSetup setup;
    // Three patterns exist, AB, XY and ORTF, so the index is kept within 0 to 2.
    setup.pattern = std::clamp (toIndex (get (globalSlots[ohPattern], false)), 0, 2);
    setup.overheadHeight = get (globalSlots[ohHeight], false);
    setup.overheadSpacing = get (globalSlots[ohSpacing], false);
    setup.roomDistance = get (globalSlots[roomDistance], false);
    setup.bleed = get (globalSlots[bleed], false);
    return setup;
}

// Loads the values one after another, so a parameter changed during the call may be included or
// not, independently of the others.
KitSettings SettingsReader::read() const noexcept
{
    KitSettings k;
    const float v = get (globalSlots[variation], false);
    for (int p = 0; p < pieceCount; ++p)
    {
        // Each piece is read twice, with the live values and with the defaults, so that the kit
        // can compare the two. Both share the live variation.
        k.pieces[static_cast<std::size_t> (p)] = readPiece (p, v, false);
        k.references[static_cast<std::size_t> (p)] = readPiece (p, v, true);
    }
    for (int c = 0; c < closeChannelCount; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        const auto channel = static_cast<Channel> (c);
        // The outer kick and lower snare microphones have no type or distance parameters read
        // here. They get constants, equal for live and reference, and skip the lookup below.
        if (channel == Channel::kickOut || channel == Channel::snareBottom)
        {
            const bool kick = channel == Channel::kickOut;
            k.closeMicTypes[i] = k.referenceMicTypes[i] = kick ? 3 : 0;
            k.mics.closeDistances[i] = k.referenceMicDistances[i] = kick ? 0.2 : 0.06;
            continue;
        }
        // Dereferencing needs a piece behind the channel, so a close channel without one has to be
        // handled before this line.
        const auto& slots = pieceSlots[static_cast<std::size_t> (*pieceForChannel (channel))];
        k.closeMicTypes[i] = std::clamp (toIndex (get (slots[micType], false)), 0, 4);
        k.referenceMicTypes[i] = std::clamp (toIndex (get (slots[micType], true)), 0, 4);
        // The parameters hold centimetres and the settings metres: 25 becomes 0.25. The constants
        // above are in metres already.
        k.mics.closeDistances[i] = get (slots[micDistance], false) * 0.01;
        k.referenceMicDistances[i] = get (slots[micDistance], true) * 0.01;
    }
    const MicSetup setup = readMicSetup();
    k.mics.pattern = setup.pattern;
    k.mics.overheadHeight = setup.overheadHeight;
    k.mics.overheadSpacing = setup.overheadSpacing;
    k.mics.roomDistance = setup.roomDistance;
    k.mics.bleed = setup.bleed;
    for (int c = 0; c < channelCount; ++c)
    {
        const auto& slots = channelSlots[static_cast<std::size_t> (c)];
        auto& ch = k.channels[static_cast<std::size_t> (c)];
        ch.level = get (slots[0], false);
        ch.pan = get (slots[1], false);
        ch.mute = toBool (get (slots[2], false));
        ch.solo = toBool (get (slots[3], false));
        ch.phase = toBool (get (slots[4], false));
    }
    // The position in effects is the strip number, the same numbering parameterIds::effect uses.
    for (std::size_t s = 0; s < k.effects.size(); ++s)
        k.effects[s] = readEffects (s);
    k.masterVolume = get (globalSlots[masterVolume], false);
    k.velocityCurve = get (globalSlots[velocityCurve], false);
    k.ohAmbience = get (globalSlots[ohAmbience], false);
    k.roomCompression = get (globalSlots[roomCompression], false);
    k.roomDistance = get (globalSlots[roomDistance], false);
    return k;
}

// Counts the slots whose id was found in the state. A misspelt or missing id lowers the result, so
// comparing it with the expected total reveals a mismatch between the word tables and the layout.
int SettingsReader::resolvedSlotCount() const noexcept
{
    int count = 0;
    auto tally = [&count] (const auto& slots)
    {
        for (const auto& slot : slots)
            count += slot.value ? 1 : 0;
    };
    for (const auto& slots : pieceSlots)
        tally (slots);
    for (const auto& slots : channelSlots)
        tally (slots);
    for (const auto& slots : stripSlots)
        tally (slots);
    tally (globalSlots);
    return count;
}
} // namespace nq::drums
