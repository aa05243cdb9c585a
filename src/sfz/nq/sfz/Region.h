#pragma once

#include "nq/sfz/SfzText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nq::sfz
{
struct SampleData;

/** Controllers 0..127, then channel aftertouch (129) and poly aftertouch (130). */
constexpr int numControllers = 131;
constexpr int channelAftertouchCc = 129;
constexpr int polyAftertouchCc = 130;

enum class Trigger
{
    attack,
    release,
    releaseKey,
    first,
    legato
};

enum class LoopMode
{
    unset, // no_loop, or loop_continuous when the file names a loop
    noLoop,
    oneShot,
    continuous,
    sustain
};

enum class FilterKind
{
    none,
    lowPass1,
    highPass1,
    lowPass2,
    highPass2,
    bandPass2
};

enum class CrossfadeCurve
{
    power,
    gain
};

/** A controller range, e.g. locc1/hicc1 or xfin_locc1/xfin_hicc1. */
struct CcRange
{
    int cc = 0;
    float lo = 0.0f;
    float hi = 127.0f;
};

/** A controller that moves a value, e.g. volume_oncc7 with its volume_curvecc7. */
struct CcModulation
{
    int cc = 0;
    float amount = 0.0f;
    int curve = 0;
};

/** One playable zone as the text defines it, with everything inherited from
    its <global>, <master> and <group> already applied. Times in seconds,
    levels in dB or percent as the opcodes give them. */
struct Region
{
    std::string sample;
    const SampleData* data = nullptr; // set by the loader; regions without data are dropped

    // Choosing the region.
    int lokey = 0, hikey = 127;
    int lovel = 1, hivel = 127;
    std::vector<CcRange> ccConditions;
    float lorand = 0.0f, hirand = 1.0f;
    int seqLength = 1, seqPosition = 1;
    Trigger trigger = Trigger::attack;
    std::vector<CcRange> ccTriggers; // on_loccN/on_hiccN: started by the controller, not by notes
    int swLokey = -1, swHikey = -1, swLast = -1, swDefault = -1;
    std::int64_t group = 0, offBy = 0;
    bool offFast = true;
    int polyphony = -1, notePolyphony = -1;
    int output = 0;

    // Sound.
    std::int64_t offset = 0, end = -1;
    LoopMode loopMode = LoopMode::unset;
    std::int64_t loopStart = -1, loopEnd = -1;
    int pitchKeycenter = 60;
    float pitchKeytrack = 100.0f;
    float transpose = 0.0f, tune = 0.0f;
    float bendUp = 200.0f, bendDown = -200.0f;
    float volume = 0.0f, amplitude = 100.0f, pan = 0.0f;
    float ampVeltrack = 100.0f;
    std::vector<std::pair<int, float>> ampVelcurve;
    std::vector<CcModulation> volumeCc, amplitudeCc, panCc;
    std::vector<CcRange> xfinCc, xfoutCc;
    int xfinLovel = 0, xfinHivel = 0, xfoutLovel = 127, xfoutHivel = 127;
    CrossfadeCurve xfCcCurve = CrossfadeCurve::power, xfVelCurve = CrossfadeCurve::power;
    float rtDecay = 0.0f;
    float ampegDelay = 0.0f, ampegStart = 0.0f, ampegAttack = 0.0f, ampegHold = 0.0f, ampegDecay = 0.0f,
          ampegSustain = 100.0f, ampegRelease = 0.0f;

    FilterKind filter = FilterKind::none;
    float cutoff = -1.0f; // below 0: no filter
    float resonance = 0.0f;
    float filKeytrack = 0.0f, filVeltrack = 0.0f;
    int filKeycenter = 60;
    std::vector<CcModulation> cutoffCc;

    bool isCcTriggered() const noexcept { return !ccTriggers.empty(); }
    bool isReleaseTriggered() const noexcept { return trigger == Trigger::release || trigger == Trigger::releaseKey; }
};

enum class OpcodeResult
{
    applied,
    ignored, // known and left out on purpose
    unsupported // to be logged once
};

/** Applies one opcode; keyOffset (note_offset + 12 octave_offset) moves every key. */
OpcodeResult applyOpcode (Region& region, const Opcode& opcode, int keyOffset);

/** Reads "prefix<N>suffix", N in 0..maxIndex; -1 when the name does not match. */
int indexedName (std::string_view name, std::string_view prefix, std::string_view suffix, int maxIndex) noexcept;
} // namespace nq::sfz
