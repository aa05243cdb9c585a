/*
 * Turns board JSON into a BoardData and keeps one board per piano model. parseBoard runs the
 * guarded JSON parse and then read, which fills the modes and the per-key tables itself and hands
 * the rest to readGeometry and readCalibration. The small helpers fetch a member, check its type
 * and length and convert it; they throw BoardFault at the first problem, so the readers use what
 * they return without testing it. The mode count has to be known before any per-mode array is
 * read, because it fixes their length. boardData sends the embedded texts through the same path
 * once and then hands out references.
 */
#include "nq/piano/board/BoardFile.h"

#include "nq/files/GuardedParse.h"
#include "nq/plugins/i18n/Format.h"

#include <SostavoBoards.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace nq::piano
{
namespace
{
// Put in front of each error text composed here: by fault for the reader, and by hand where no
// BoardFault is involved.
const std::string prefix = "sostavo-board: ";

/** A fault found while reading, its text translated; thrown from deep inside the reader and caught once, in
    parseBoard, which returns it as the error. Never leaves this file. */
struct BoardFault
{
    std::string message;
};

// Adds the prefix, so callers pass the bare text. Being noreturn, it lets the helpers use a
// pointer right after testing it, without an else branch.
[[noreturn]] void fault (const juce::String& message) { throw BoardFault { prefix + message.toStdString() }; }

/** A translated text with the field's name in it. */
juce::String withKey (const juce::String& text, const char* key)
{
    // The key goes in after translation, so one translated sentence serves every field: "field
    // missing: {key}" with q becomes "field missing: q".
    return plugins::i18n::format (text, { { "key", juce::String::fromUTF8 (key) } });
}

// These four name only the innermost key, not its path. A fault in "notes" therefore reads the
// same for bridgeCoupling, keyLevel, partials, dynamics and knockByNote.
[[noreturn]] void missing (const char* key) { fault (withKey (TRANS ("field missing: {key}"), key)); }
[[noreturn]] void wrongLength (const char* key) { fault (withKey (TRANS ("field has the wrong length: {key}"), key)); }
[[noreturn]] void notANumber (const char* key) { fault (withKey (TRANS ("not a number: {key}"), key)); }
[[noreturn]] void notFinite (const char* key) { fault (withKey (TRANS ("number is not finite: {key}"), key)); }

// Returns a reference into the parsed tree, valid only while the root lives and is not changed. A
// value that is not an object gives the same fault as an absent field.
const juce::var& member (const juce::var& object, const char* name)
{
    auto* o = object.getDynamicObject();
    // Presence is tested separately because getProperty answers an unknown name with an empty var,
    // which would surface later as a misleading type fault.
    if (o == nullptr || !o->hasProperty (name))
        missing (name);
    return o->getProperty (name);
}

// A count of -1 accepts any length, including zero; any other count must match exactly. A value
// that is not an array is also reported as a wrong length.
const juce::Array<juce::var>& arrayOf (const juce::var& object, const char* name, int count)
{
    const auto& value = member (object, name);
    auto* array = value.getArray();
    if (array == nullptr || (count >= 0 && array->size() != count))
        wrongLength (name);
    return *array;
}

/** A number of the file, which must be a finite JSON number. */
double number (const juce::var& value, const char* key)
{
    // The type is tested before the cast because juce::var converts strings and booleans to
    // numbers silently; "1.5" in quotes is refused here.
    if (!(value.isInt() || value.isInt64() || value.isDouble()))
        notANumber (key);
    const auto x = (double)value;
    if (!std::isfinite (x))
        notFinite (key);
    return x;
}

double numberOf (const juce::var& object, const char* name) { return number (member (object, name), name); }

/** A number stored in single precision: one beyond its range would be infinite there. */
float floatNumber (const juce::var& value, const char* key)
{
    const double x = number (value, key);
    // Such a value passes the finite test in number but not this one: 1e39 is a fine double, while
    // a float ends near 3.4e38.
    if (std::abs (x) > (double)std::numeric_limits<float>::max())
        notFinite (key);
    return (float)x;
}

/** A number stored as a 32-bit integer, truncated toward zero. */
std::int32_t integerNumber (const juce::var& value, const char* key)
{
    const double x = number (value, key);
    // The range is tested before the cast, since converting an out-of-range double to an integer
    // is undefined. 60.9 becomes 60 and -2.7 becomes -2.
    if (std::abs (x) >= 2147483647.0)
        notFinite (key);
    return (std::int32_t)x;
}

// Converts element by element with the check that suits T and stops at the first bad one. An empty
// array gives an empty vector, so a minimum length is the caller's business.
template <typename T>
std::vector<T> numbers (const juce::Array<juce::var>& array, const char* key)
{
    std::vector<T> out;
    out.reserve ((std::size_t)array.size());
    for (const auto& v : array)
    {
        if constexpr (std::is_same_v<T, std::int32_t>)
            out.push_back (integerNumber (v, key));
        else if constexpr (std::is_same_v<T, float>)
            out.push_back (floatNumber (v, key));
        else
            out.push_back (number (v, key));
    }
    return out;
}

/** An array of exactly count numbers whose wrong length gives its own message (translated). */
std::vector<float> shape (const juce::var& value, std::size_t count, const juce::String& message, const char* key)
{
    // Used for rows inside a larger array, where the caller supplies the whole message instead of
    // having it built from the key.
    auto* array = value.getArray();
    if (array == nullptr || (std::size_t)array->size() != count)
        fault (message);
    return numbers<float> (*array, key);
}

// Takes a two-element array, the coordinates in file order. The key is only used to name the field
// when a coordinate is not a usable number.
BoardData::ViewPoint point (const juce::var& value, const char* key)
{
    auto* array = value.getArray();
    if (array == nullptr || array->size() != 2)
        fault (TRANS ("a point needs two coordinates"));
    return { floatNumber ((*array)[0], key), floatNumber ((*array)[1], key) };
}

// Writes array.size() points without a bound of its own, so out must have that much room. Callers
// either size the target from the same array or pin the array to 88 entries.
void readPoints (const juce::Array<juce::var>& array, BoardData::ViewPoint* out, const char* key)
{
    for (int i = 0; i < array.size(); ++i)
        out[i] = point (array[i], key);
}

// Reads microphone paths, zones, knock shapes, frame and view. It relies on b.modeCount being set
// already, as the radiation and knock rows must have one value per mode.
void readGeometry (const juce::var& root, BoardData& b)
{
    const std::size_t M = b.modeCount;
    const auto& radiation = member (root, "radiation");
    // Tested here so that a radiation value of the wrong type is reported under its own name; the
    // loop below would blame "close" instead.
    if (radiation.getDynamicObject() == nullptr)
        missing ("radiation");
    const auto& zones = arrayOf (root, "zones", 4);

    static constexpr const char* perspectives[] { "close", "far" };
    static constexpr const char* sides[] { "left", "right" };
    // Index p is 0 for close and 1 for far, s is 0 for left and 1 for right. farLevelCompensation
    // depends on this order when it reads paths[0] and paths[1].
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t s = 0; s < 2; ++s)
        {
            const auto& mic = member (member (radiation, perspectives[p]), sides[s]);
            b.radiation[p][s].re = numbers<float> (arrayOf (mic, "re", (int)M), "re");
            b.radiation[p][s].im = numbers<float> (arrayOf (mic, "im", (int)M), "im");
            for (std::size_t z = 0; z < 4; ++z)
            {
                const auto& path = member (member (zones[(int)z], perspectives[p]), sides[s]);
                auto& out = b.zones[z].paths[p][s];
                out.distance = floatNumber (member (path, "distance"), "distance");
                // The lid path is optional, but its two fields go together: once lidDistance is
                // present, lidReflection is required. Without it both become zero.
                if (auto* o = path.getDynamicObject(); o != nullptr && o->hasProperty ("lidDistance"))
                {
                    out.lidDistance = floatNumber (member (path, "lidDistance"), "lidDistance");
                    out.lidReflection = floatNumber (member (path, "lidReflection"), "lidReflection");
                }
                else
                    out.lidDistance = out.lidReflection = 0.0f;
            }
        }
    for (std::size_t z = 0; z < 4; ++z)
        b.zones[z].centreKey = integerNumber (member (zones[(int)z], "centreKey"), "centreKey");

    // Four rows of M values each, both dimensions checked, so that a row can be indexed by mode
    // without a further test.
    const auto& knock = arrayOf (root, "knockShape", 4);
    for (std::size_t k = 0; k < 4; ++k)
        b.knockShape[k] =
            shape (knock[(int)k], M, withKey (TRANS ("{key} has the wrong length"), "knockShape"), "knockShape");

    const auto& frame = member (root, "frame");
    b.frameFrequencyHz = numbers<double> (arrayOf (frame, "frequencyHz", -1), "frequencyHz");
    b.frameQ = numberOf (frame, "q");

    const auto& view = member (root, "view");
    const auto& upright = member (view, "upright");
    if (!upright.isBool())
        notANumber ("upright");
    b.upright = (bool)upright;
    const auto& outline = arrayOf (view, "outline", -1);
    // The vector gets its final size first, because readPoints writes through the raw pointer and
    // cannot grow it.
    b.outline.assign ((std::size_t)outline.size(), {});
    readPoints (outline, b.outline.data(), "outline");
    readPoints (arrayOf (view, "keyStart", 88), b.keyStart.data(), "keyStart");
    readPoints (arrayOf (root, "keyPosition", 88), b.keyPosition.data(), "keyPosition");
    b.bridgeFirstKey = numbers<std::int32_t> (arrayOf (view, "bridgeFirstKey", -1), "bridgeFirstKey");
    // Must be as long as bridgeFirstKey, so that the same index gives the first and last key of
    // one bridge.
    b.bridgeLastKey =
        numbers<std::int32_t> (arrayOf (view, "bridgeLastKey", (int)b.bridgeFirstKey.size()), "bridgeLastKey");
    b.frameBarMeters = numbers<float> (arrayOf (view, "frameBarMeters", -1), "frameBarMeters");
}

// Each table starts with a "notes" axis of free length, and the size of that axis then fixes the
// length of its companion arrays. The lookups in BoardData index axis and values together and
// depend on this. An empty axis is accepted and makes those queries return neutral values.
void readCalibration (const juce::var& root, BoardData& b)
{
    const auto& c = member (root, "calibration");
    if (c.getDynamicObject() == nullptr)
        missing ("calibration");

    const auto& coupling = member (c, "bridgeCoupling");
    b.couplingNotes = numbers<double> (arrayOf (coupling, "notes", -1), "notes");
    // Shared by factor and fundamental, since couplingCalibration looks both up on the same notes.
    const int couplingCount = (int)b.couplingNotes.size();
    b.couplingFactor = numbers<double> (arrayOf (coupling, "factor", couplingCount), "factor");
    b.perPartial = numberOf (coupling, "perPartial");
    b.partialLimit = numberOf (coupling, "partialLimit");
    b.individuality = numberOf (coupling, "individuality");
    b.couplingFundamental = numbers<double> (arrayOf (coupling, "fundamental", couplingCount), "fundamental");

    const auto& level = member (c, "keyLevel");
    b.levelNotes = numbers<double> (arrayOf (level, "notes", -1), "notes");
    b.modalDb = numbers<double> (arrayOf (level, "modalDb", (int)b.levelNotes.size()), "modalDb");
    b.keyZoneDb = numbers<double> (arrayOf (level, "zoneDb", (int)b.levelNotes.size()), "zoneDb");

    const auto& partials = member (c, "partials");
    b.partialNotes = numbers<double> (arrayOf (partials, "notes", -1), "notes");
    const auto& rows = arrayOf (partials, "db", (int)b.partialNotes.size());
    b.partialDb.clear();
    for (const auto& row : rows)
    {
        // The exact length of 48 keeps the copy below inside the fixed-size row, which rowValue
        // later indexes by partial.
        const auto values = shape (row, 48, TRANS ("partials.db needs 48 values per note"), "db");
        auto& out = b.partialDb.emplace_back();
        std::copy (values.begin(), values.end(), out.begin());
    }

    b.stringLoad = numberOf (c, "stringLoad");
    b.surfaceDizo = numberOf (c, "surfaceDizo");
    // Exactly four values are demanded before the copy, which has no bound of its own.
    const auto zoneDb = numbers<double> (arrayOf (c, "zoneDb", 4), "zoneDb");
    std::copy (zoneDb.begin(), zoneDb.end(), b.zoneDb.begin());
    b.reverberantShare = numberOf (c, "reverberantShare");
    b.sympathetic = numberOf (c, "sympathetic");
    b.shimmer = numberOf (c, "shimmer");
    b.longitudinalCoupling = numberOf (c, "longitudinalCoupling");

    const auto& dynamics = member (c, "dynamics");
    b.dynamicsNotes = numbers<double> (arrayOf (dynamics, "notes", -1), "notes");
    b.dynamicsVelocities = numbers<double> (arrayOf (dynamics, "velocities", -1), "velocities");
    // Rows follow the notes and columns the velocities, so 5 notes and 8 velocities need 5 rows of
    // 8 values. The row count is checked here and each row's width in the loop.
    const auto& table = arrayOf (dynamics, "db", (int)b.dynamicsNotes.size());
    b.dynamicsDb.clear();
    for (const auto& row : table)
    {
        auto* values = row.getArray();
        if (values == nullptr || (std::size_t)values->size() != b.dynamicsVelocities.size())
            fault (TRANS ("dynamics.db needs one value per velocity"));
        b.dynamicsDb.push_back (numbers<double> (*values, "db"));
    }

    b.knock = numberOf (c, "knock");
    const auto& byNote = member (c, "knockByNote");
    b.knockNotes = numbers<double> (arrayOf (byNote, "notes", -1), "notes");
    b.knockSoft = numbers<double> (arrayOf (byNote, "soft", (int)b.knockNotes.size()), "soft");
    b.knockWood = numbers<double> (arrayOf (byNote, "wood", (int)b.knockNotes.size()), "wood");

    b.hammerNoise = numberOf (c, "hammerNoise");
    b.damperNoise = numberOf (c, "damperNoise");
    b.pedalNoise = numberOf (c, "pedalNoise");
    b.frameGain = numberOf (c, "frameGain");
    b.outputDb = numberOf (c, "outputDb");
    // The 28 values are third-octave steps from 31.25 Hz to 16 kHz, the grid on which
    // radiationCorrectionDb computes its index.
    const auto radiationDb = numbers<double> (arrayOf (c, "radiationDb", 28), "radiationDb");
    std::copy (radiationDb.begin(), radiationDb.end(), b.radiationDb.begin());
}

// Fills a fresh board in a fixed order and throws BoardFault on the first problem, so a
// half-filled board never reaches the caller.
BoardData read (const juce::var& root)
{
    BoardData b;
    if (member (root, "format").toString() != "sostavo-board")
        fault (TRANS ("unknown format or version"));
    const auto& version = member (root, "version");
    // The type is tested before the cast, so a version written as a string is refused. Only the
    // whole part is compared: 1 and 1.0 both pass, 2 does not.
    if (!(version.isInt() || version.isInt64() || version.isDouble()) || std::trunc ((double)version) != 1.0)
        fault (TRANS ("unknown format or version"));

    b.crossoverHz = numberOf (root, "crossoverHz");
    b.frequencyHz = numbers<double> (arrayOf (root, "frequencyHz", -1), "frequencyHz");
    // Zero is divisible by 8, so the empty list needs its own test. 64 modes pass, 60 are refused.
    if (b.frequencyHz.empty() || b.frequencyHz.size() % 8 != 0)
        fault (TRANS ("the number of modes must be a multiple of 8"));
    b.modeCount = b.frequencyHz.size();
    const std::size_t M = b.modeCount;
    b.q = numbers<double> (arrayOf (root, "q", (int)M), "q");

    const auto& ports = arrayOf (root, "portShape", 12);
    for (std::size_t p = 0; p < 12; ++p)
        b.portShape[p] =
            shape (ports[(int)p], M, withKey (TRANS ("{key} has the wrong length"), "portShape"), "portShape");

    // All four tables are fetched before the loop, so a wrong table length is reported ahead of
    // any fault inside a single key's entry.
    const auto& keyPorts = arrayOf (root, "keyPorts", 88);
    const auto& keyShape = arrayOf (root, "keyShape", 88);
    const auto& mobility = arrayOf (root, "keyMobilityHigh", 88);
    const auto& lengths = arrayOf (root, "keyStringLength", 88);
    // The key shapes lie in one flat array, key after key: mode m of key k is at k * M + m. With
    // 64 modes, key 2 starts at 128.
    b.keyShape.reserve (88 * M);
    for (int k = 0; k < 88; ++k)
    {
        auto* entry = keyPorts[k].getArray();
        if (entry == nullptr)
            wrongLength ("keyPorts");
        // Elements left out count as zero, so an entry of [3] means ports 3 and 0 with fraction 0.
        const auto element = [entry] (int i) { return i < entry->size() ? number ((*entry)[i], "keyPorts") : 0.0; };
        const double lower = element (0), upper = element (1);
        // Tested on the doubles, before truncation to port indices: 11.9 passes and becomes 11,
        // while 12 and -0.5 are refused. Both indices are thus valid rows of portShape.
        if (lower < 0.0 || lower >= 12.0 || upper < 0.0 || upper >= 12.0)
            fault (TRANS ("keyPorts outside the ports"));
        const float fraction = entry->size() > 2 ? floatNumber ((*entry)[2], "keyPorts") : 0.0f;
        b.keyPorts[(std::size_t)k] = { (std::int32_t)lower, (std::int32_t)upper, fraction };
        const auto row = shape (keyShape[k], M, withKey (TRANS ("{key} has the wrong length"), "keyShape"), "keyShape");
        b.keyShape.insert (b.keyShape.end(), row.begin(), row.end());
        b.keyMobilityHigh[(std::size_t)k] = number (mobility[k], "keyMobilityHigh");
        b.keyStringLength[(std::size_t)k] = number (lengths[k], "keyStringLength");
    }

    // These two come last, after modeCount is set; their order also decides which fault is
    // reported when both parts have one.
    readGeometry (root, b);
    readCalibration (root, b);
    return b;
}
} // namespace

nq::core::Result<BoardData> parseBoard (std::string_view text)
{
    using nq::core::ErrorCode;
    // The guard applies the limits on size and nesting, which also bounds the recursion and memory
    // that a hostile or broken text could cost.
    const auto root =
        nq::files::parseGuardedJson (text, { static_cast<std::int64_t> (maxBoardFileBytes), "Board", maxBoardNesting });
    if (!root)
    {
        const auto& error = root.error();
        const auto why = error.refusal == nq::core::ReadRefusal::tooLarge ? TRANS ("the file is too large")
                                                                          : TRANS ("the file is damaged");
        // The refusal kind travels along with the text, so a caller can tell an oversized file
        // from a damaged one without comparing translated messages.
        return nq::core::fail (ErrorCode::unsupportedContent, prefix + why.toStdString(), error.refusal);
    }
    // Only BoardFault becomes an error result; any other exception, such as a failed allocation,
    // passes through to the caller.
    try
    {
        return read (*root);
    }
    catch (const BoardFault& f)
    {
        return nq::core::fail (ErrorCode::unsupportedContent, f.message);
    }
}

// The view points at the resource data itself and copies nothing. The names stand in ModelKind
// order, and a model outside 0 to 2 is clamped to the nearest one.
std::string_view embeddedBoardText (ModelKind model) noexcept
{
    static constexpr const char* names[] { "smallgrand_board_json", "upright_board_json", "concertgrand_board_json" };
    int size = 0;
    const char* data = SostavoBoards::getNamedResource (names[std::clamp ((int)model, 0, 2)], size);
    return data != nullptr ? std::string_view (data, (std::size_t)size) : std::string_view {};
}

const BoardData& boardData (ModelKind model)
{
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait. The first call parses all three boards whichever model is asked for, so it
    // costs far more than later ones.
    static const std::array<BoardData, 3> boards = []
    {
        std::array<BoardData, 3> out;
        for (std::size_t m = 0; m < 3; ++m)
        {
            const auto text = embeddedBoardText ((ModelKind)m);
            auto parsed = !text.empty() ? parseBoard (text)
                                        : nq::core::Result<BoardData> (nq::core::fail (
                                              nq::core::ErrorCode::notFound,
                                              prefix + TRANS ("the embedded board is missing").toStdString()));
            // Each model is judged on its own: a failure is logged and replaced for that model
            // alone, and the other two keep their parsed boards.
            if (parsed)
                out[m] = std::move (*parsed);
            else
            {
                juce::Logger::writeToLog (juce::String::fromUTF8 (parsed.error().message.c_str()));
                jassertfalse;
                out[m] = calibratedBoard ((ModelKind)m);
            }
        }
        return out;
    }();
    return boards[(std::size_t)std::clamp ((int)model, 0, 2)];
}
} // namespace nq::piano
