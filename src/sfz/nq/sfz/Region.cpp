/*
 * Writes one opcode, a name with a text value, into a Region. applyOpcode() tries the fixed names
 * first, then names that carry a number such as locc64, and last sorts what is left into ignored
 * or unsupported. Numbers are clamped to a range set per opcode. A fixed name whose value cannot
 * be read leaves its numeric or key field alone yet still counts as applied. A later opcode
 * overwrites an earlier one for the same field, so calls must follow the order of the file.
 */
#include "nq/sfz/Region.h"

#include "nq/sfz/Numbers.h"

#include <algorithm>
#include <cmath>

namespace nq::sfz
{
namespace
{
// Upper bound for sample positions, far below 2^53, so a double still holds every whole frame
// number up to it exactly.
constexpr double maxFrames = 1.0e12;

// Finds the controller's entry or adds one with the full range, so a single bound is enough:
// locc20=10 alone gives 10..127. The reference holds only until the vector grows, so callers write
// through it at once.
CcRange& rangeFor (std::vector<CcRange>& ranges, int cc)
{
    for (auto& r : ranges)
        if (r.cc == cc)
            return r;
    ranges.push_back ({ cc, 0.0f, 127.0f });
    return ranges.back();
}

// A new entry starts with amount 0 and curve 0, so volume_curvecc may come before or after
// volume_oncc and both fill the same entry.
CcModulation& modulationFor (std::vector<CcModulation>& mods, int cc)
{
    for (auto& m : mods)
        if (m.cc == cc)
            return m;
    mods.push_back ({ cc, 0.0f, 0 });
    return mods.back();
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith (std::string_view text, std::string_view prefix) noexcept
{
    return text.substr (0, prefix.size()) == prefix;
}

// Matches by beginning only, so the short entries cover whole families: "eg" also takes
// eg01_time1. applyOpcode() asks this after all the names it knows, so a supported opcode is not
// caught here.
bool isUnsupportedFamily (std::string_view name) noexcept
{
    static constexpr std::string_view prefixes[] = { "amplfo_",    "pitchlfo_", "fillfo_",    "pitcheg_",   "fileg_",
                                                     "lfo",        "eg",        "ampeg_vel2", "fil2_",      "cutoff2",
                                                     "resonance2", "eq",        "offset_cc",  "offset_oncc" };
    return std::any_of (std::begin (prefixes), std::end (prefixes), [name] (auto p) { return startsWith (name, p); });
}
} // namespace

// Gives the number between prefix and suffix, or -1 when the name does not fit. With the prefix
// locc, locc64 gives 64, while locc, loccx and locc12345 give -1, as does a number above maxIndex.
int indexedName (std::string_view name, std::string_view prefix, std::string_view suffix, int maxIndex) noexcept
{
    // The length test comes first so that the subtraction for the suffix cannot wrap below zero.
    // It also demands at least one character between the two parts.
    if (name.size() <= prefix.size() + suffix.size() || !startsWith (name, prefix) ||
        name.substr (name.size() - suffix.size()) != suffix)
        return -1;
    const auto digits = name.substr (prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return -1;
    // Only one to four decimal digits get this far, so stoi can neither throw nor overflow.
    const int n = std::stoi (std::string (digits));
    return n <= maxIndex ? n : -1;
}

OpcodeResult applyOpcode (Region& r, const Opcode& op, int keyOffset)
{
    const std::string_view name = op.name;
    const auto number = parseNumber (op.value);
    // Reads the number without a check, so it may be called only where number is known to hold a
    // value.
    const auto clamped = [&number] (double lo, double hi) { return std::clamp (*number, lo, hi); };
    // The offset is added before the clamp: key 120 with an offset of 12 gives 127, not 132. A
    // value that is no key gives nothing, and setKey then leaves its target alone.
    const auto key = [&op, keyOffset]() -> std::optional<int>
    {
        if (const auto k = parseKey (op.value))
            return std::clamp (*k + keyOffset, 0, 127);
        return std::nullopt;
    };
    const auto setKey = [&key] (int& target)
    {
        if (const auto k = key())
            target = *k;
    };
    const auto setFloat = [&number, &clamped] (float& target, double lo, double hi)
    {
        if (number)
            target = static_cast<float> (clamped (lo, hi));
    };
    // Rounds down, so 3.7 becomes 3 and -0.5 becomes -1 where the range allows it. The clamp comes
    // before the cast, which keeps the conversion defined as long as the field's type can hold
    // both bounds.
    const auto setInt = [&number, &clamped] (auto& target, double lo, double hi)
    {
        if (number)
            target = static_cast<std::remove_reference_t<decltype (target)>> (std::floor (clamped (lo, hi)));
    };

    if (name == "sample")
    {
        r.sample = op.value;
        return OpcodeResult::applied;
    }
    // Sets three fields at once, so order matters: key=60 then lokey=58 leaves 58..60, while
    // lokey=58 then key=60 leaves 60..60.
    if (name == "key")
    {
        if (const auto k = key())
            r.lokey = r.hikey = r.pitchKeycenter = *k;
        return OpcodeResult::applied;
    }
    // The comma operator runs the setter and then yields the result, a form used for most of the
    // opcodes below.
    if (name == "lokey")
        return setKey (r.lokey), OpcodeResult::applied;
    if (name == "hikey")
        return setKey (r.hikey), OpcodeResult::applied;
    if (name == "lovel")
        return setInt (r.lovel, 0, 127), OpcodeResult::applied;
    if (name == "hivel")
        return setInt (r.hivel, 0, 127), OpcodeResult::applied;
    if (name == "lorand")
        return setFloat (r.lorand, 0, 1), OpcodeResult::applied;
    if (name == "hirand")
        return setFloat (r.hirand, 0, 1), OpcodeResult::applied;
    // The lower bound of 1 matters: the player takes its note counter modulo this length, and 0
    // would divide by zero.
    if (name == "seq_length")
        return setInt (r.seqLength, 1, 1000), OpcodeResult::applied;
    // Positions count from 1. One above the length, such as 3 with a length of 2, never comes up,
    // so that region stays silent.
    if (name == "seq_position")
        return setInt (r.seqPosition, 1, 1000), OpcodeResult::applied;
    // An unknown word sets attack, even when an earlier opcode had chosen another trigger.
    if (name == "trigger")
    {
        const std::string_view v = op.value;
        r.trigger = v == "release"       ? Trigger::release
                    : v == "release_key" ? Trigger::releaseKey
                    : v == "first"       ? Trigger::first
                    : v == "legato"      ? Trigger::legato
                                         : Trigger::attack;
        return OpcodeResult::applied;
    }
    // The player takes a negative switch key as not set. Keys read here are clamped to 0..127, so
    // a low offset cannot turn a given key into an unset one.
    if (name == "sw_lokey")
        return setKey (r.swLokey), OpcodeResult::applied;
    if (name == "sw_hikey")
        return setKey (r.swHikey), OpcodeResult::applied;
    if (name == "sw_last")
        return setKey (r.swLast), OpcodeResult::applied;
    if (name == "sw_default")
        return setKey (r.swDefault), OpcodeResult::applied;
    // Group numbers may be large or negative, and the bounds stay within what a double holds
    // exactly. The player treats group 0 as no group when it chokes voices.
    if (name == "group")
        return setInt (r.group, -1.0e15, 1.0e15), OpcodeResult::applied;
    if (name == "off_by")
        return setInt (r.offBy, -1.0e15, 1.0e15), OpcodeResult::applied;
    // Only the word normal turns the fast mode off; any other value turns it on.
    if (name == "off_mode")
        return r.offFast = op.value != "normal", OpcodeResult::applied;
    // 0 is a real limit that lets no voice start. The player reads a negative value as no limit,
    // and the clamp means that an opcode cannot set one.
    if (name == "polyphony")
        return setInt (r.polyphony, 0, 1024), OpcodeResult::applied;
    if (name == "note_polyphony")
        return setInt (r.notePolyphony, 0, 1024), OpcodeResult::applied;
    // The range matches the eight stereo pairs that render() accepts at most.
    if (name == "output")
        return setInt (r.output, 0, 7), OpcodeResult::applied;
    if (name == "offset")
        return setInt (r.offset, 0, maxFrames), OpcodeResult::applied;
    // Allows -1, unlike offset and the loop points, so that value stays distinct from frame 0.
    if (name == "end")
        return setInt (r.end, -1, maxFrames), OpcodeResult::applied;
    // An unknown word keeps the mode set so far, unlike trigger, which falls back to a default.
    if (name == "loop_mode" || name == "loopmode")
    {
        const std::string_view v = op.value;
        r.loopMode = v == "one_shot"          ? LoopMode::oneShot
                     : v == "loop_continuous" ? LoopMode::continuous
                     : v == "loop_sustain"    ? LoopMode::sustain
                     : v == "no_loop"         ? LoopMode::noLoop
                                              : r.loopMode;
        return OpcodeResult::applied;
    }
    if (name == "loop_start" || name == "loopstart")
        return setInt (r.loopStart, 0, maxFrames), OpcodeResult::applied;
    if (name == "loop_end" || name == "loopend")
        return setInt (r.loopEnd, 0, maxFrames), OpcodeResult::applied;
    if (name == "pitch_keycenter")
        return setKey (r.pitchKeycenter), OpcodeResult::applied;
    if (name == "pitch_keytrack")
        return setFloat (r.pitchKeytrack, -1200, 1200), OpcodeResult::applied;
    // Stored as a float, so a fraction of a semitone such as 0.5 is kept.
    if (name == "transpose")
        return setFloat (r.transpose, -127, 127), OpcodeResult::applied;
    if (name == "tune")
        return setFloat (r.tune, -9600, 9600), OpcodeResult::applied;
    if (name == "bend_up")
        return setFloat (r.bendUp, -9600, 9600), OpcodeResult::applied;
    if (name == "bend_down")
        return setFloat (r.bendDown, -9600, 9600), OpcodeResult::applied;
    if (name == "volume")
        return setFloat (r.volume, -144, 48), OpcodeResult::applied;
    if (name == "amplitude")
        return setFloat (r.amplitude, 0, 1000), OpcodeResult::applied;
    if (name == "pan")
        return setFloat (r.pan, -100, 100), OpcodeResult::applied;
    if (name == "amp_veltrack")
        return setFloat (r.ampVeltrack, -100, 100), OpcodeResult::applied;
    // Never negative, so the gain the player derives from it for release sounds cannot rise above
    // 1.
    if (name == "rt_decay")
        return setFloat (r.rtDecay, 0, 200), OpcodeResult::applied;
    if (name == "ampeg_delay")
        return setFloat (r.ampegDelay, 0, 100), OpcodeResult::applied;
    if (name == "ampeg_start")
        return setFloat (r.ampegStart, 0, 100), OpcodeResult::applied;
    if (name == "ampeg_attack")
        return setFloat (r.ampegAttack, 0, 100), OpcodeResult::applied;
    if (name == "ampeg_hold")
        return setFloat (r.ampegHold, 0, 100), OpcodeResult::applied;
    if (name == "ampeg_decay")
        return setFloat (r.ampegDecay, 0, 100), OpcodeResult::applied;
    if (name == "ampeg_sustain")
        return setFloat (r.ampegSustain, 0, 100), OpcodeResult::applied;
    if (name == "ampeg_release")
        return setFloat (r.ampegRelease, 0, 100), OpcodeResult::applied;
    // Only the word gain selects the gain curve; everything else gives power.
    if (name == "xf_cccurve")
        return r.xfCcCurve = op.value == "gain" ? CrossfadeCurve::gain : CrossfadeCurve::power, OpcodeResult::applied;
    if (name == "xf_velcurve")
        return r.xfVelCurve = op.value == "gain" ? CrossfadeCurve::gain : CrossfadeCurve::power, OpcodeResult::applied;
    if (name == "xfin_lovel")
        return setInt (r.xfinLovel, 0, 127), OpcodeResult::applied;
    if (name == "xfin_hivel")
        return setInt (r.xfinHivel, 0, 127), OpcodeResult::applied;
    if (name == "xfout_lovel")
        return setInt (r.xfoutLovel, 0, 127), OpcodeResult::applied;
    if (name == "xfout_hivel")
        return setInt (r.xfoutHivel, 0, 127), OpcodeResult::applied;
    // A type not listed here becomes the two-pole low pass, so the region is still filtered,
    // though with another shape.
    if (name == "fil_type" || name == "filtype")
    {
        const std::string_view v = op.value;
        r.filter = v == "lpf_1p"   ? FilterKind::lowPass1
                   : v == "hpf_1p" ? FilterKind::highPass1
                   : v == "lpf_2p" ? FilterKind::lowPass2
                   : v == "hpf_2p" ? FilterKind::highPass2
                   : v == "bpf_2p" ? FilterKind::bandPass2
                                   : FilterKind::lowPass2;
        return OpcodeResult::applied;
    }
    if (name == "cutoff")
        return setFloat (r.cutoff, 0, 100000), OpcodeResult::applied;
    if (name == "resonance")
        return setFloat (r.resonance, 0, 40), OpcodeResult::applied;
    if (name == "fil_keytrack")
        return setFloat (r.filKeytrack, -1200, 1200), OpcodeResult::applied;
    if (name == "fil_keycenter")
        return setKey (r.filKeycenter), OpcodeResult::applied;
    if (name == "fil_veltrack")
        return setFloat (r.filVeltrack, -9600, 9600), OpcodeResult::applied;
    // Accepted without touching the region, and reported apart from unsupported names so that the
    // caller can tell the two cases.
    if (name == "lochan" || name == "hichan" || startsWith (name, "label_") || startsWith (name, "hint_"))
        return OpcodeResult::ignored;

    constexpr int maxCc = numControllers - 1;
    // Everything in this block reads the number through clamped(), so the block must stay behind
    // this check.
    if (number)
    {
        int cc = -1;
        const auto ccValue = static_cast<float> (clamped (0, 127));
        // No prefix in this chain is the beginning of another, and indexedName() wants digits
        // alone after it, so a name fits one test at most and the order of the tests is free.
        if ((cc = indexedName (name, "locc", "", maxCc)) >= 0)
            return rangeFor (r.ccConditions, cc).lo = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "hicc", "", maxCc)) >= 0)
            return rangeFor (r.ccConditions, cc).hi = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "on_locc", "", maxCc)) >= 0)
            return rangeFor (r.ccTriggers, cc).lo = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "on_hicc", "", maxCc)) >= 0)
            return rangeFor (r.ccTriggers, cc).hi = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "xfin_locc", "", maxCc)) >= 0)
            return rangeFor (r.xfinCc, cc).lo = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "xfin_hicc", "", maxCc)) >= 0)
            return rangeFor (r.xfinCc, cc).hi = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "xfout_locc", "", maxCc)) >= 0)
            return rangeFor (r.xfoutCc, cc).lo = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "xfout_hicc", "", maxCc)) >= 0)
            return rangeFor (r.xfoutCc, cc).hi = ccValue, OpcodeResult::applied;
        if ((cc = indexedName (name, "volume_oncc", "", maxCc)) >= 0)
            return modulationFor (r.volumeCc, cc).amount = static_cast<float> (clamped (-144, 48)),
                                              OpcodeResult::applied;
        if ((cc = indexedName (name, "amplitude_oncc", "", maxCc)) >= 0)
            return modulationFor (r.amplitudeCc, cc).amount = static_cast<float> (clamped (-1000, 1000)),
                                                 OpcodeResult::applied;
        // Twice the range of pan itself, so a controller can carry a region from -100 all the way
        // to 100.
        if ((cc = indexedName (name, "pan_oncc", "", maxCc)) >= 0)
            return modulationFor (r.panCc, cc).amount = static_cast<float> (clamped (-200, 200)), OpcodeResult::applied;
        if ((cc = indexedName (name, "cutoff_oncc", "", maxCc)) >= 0)
            return modulationFor (r.cutoffCc, cc).amount = static_cast<float> (clamped (-9600, 9600)),
                                              OpcodeResult::applied;
        // Clamped like the other values, so a curve number above 255 becomes 255 instead of being
        // refused.
        const int curve = static_cast<int> (clamped (0, 255));
        if ((cc = indexedName (name, "volume_curvecc", "", maxCc)) >= 0)
            return modulationFor (r.volumeCc, cc).curve = curve, OpcodeResult::applied;
        if ((cc = indexedName (name, "amplitude_curvecc", "", maxCc)) >= 0)
            return modulationFor (r.amplitudeCc, cc).curve = curve, OpcodeResult::applied;
        if ((cc = indexedName (name, "pan_curvecc", "", maxCc)) >= 0)
            return modulationFor (r.panCc, cc).curve = curve, OpcodeResult::applied;
        // Keeps the points sorted by velocity with one point for each: amp_velcurve_64 followed by
        // amp_velcurve_20 is stored as 20, 64, and a second amp_velcurve_64 replaces the value of
        // the first.
        if ((cc = indexedName (name, "amp_velcurve_", "", 127)) >= 0)
        {
            const float value = static_cast<float> (clamped (0, 1));
            auto& points = r.ampVelcurve;
            const auto at = std::find_if (points.begin(), points.end(), [cc] (auto& p) { return p.first == cc; });
            // The search below compares velocities only, so the -1.0f in its key is a filler that
            // plays no part.
            if (at != points.end())
                at->second = value;
            else
                points.insert (std::upper_bound (points.begin(), points.end(), std::pair { cc, -1.0f },
                                                 [] (auto& a, auto& b) { return a.first < b.first; }),
                               { cc, value });
            return OpcodeResult::applied;
        }
    }
    if (isUnsupportedFamily (name))
        return OpcodeResult::unsupported;
    // Known controller names with a value that does not read as a number keep their default.
    static constexpr std::string_view numericFamilies[] = { "locc",  "hicc",    "on_locc",      "on_hicc",
                                                            "xfin_", "xfout_",  "volume_",      "amplitude_",
                                                            "pan_",  "cutoff_", "amp_velcurve_" };
    // Tests the beginning only, so it is looser than the chain above: locc64=abc is ignored, and
    // so is any other volume_ name with a text value.
    if (!number && std::any_of (std::begin (numericFamilies), std::end (numericFamilies),
                                [name] (auto p) { return startsWith (name, p); }))
        return OpcodeResult::ignored;
    // Names with an index out of reach end here as well, such as locc12345=1 with its five digits.
    return OpcodeResult::unsupported;
}
} // namespace nq::sfz
