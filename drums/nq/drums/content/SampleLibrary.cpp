/*
 * Loads a piece's sample set: a JSON description naming FLAC recordings, with no archive to fall
 * back on. load serves a live set from a process-wide table or calls read, which goes over the
 * description twice. The first pass checks the numbers and can refuse the set; the second decodes
 * the recordings within a byte budget and builds the zones. In that second pass a bad hit is
 * skipped, so a set may come out smaller than its description but never without a zone.
 */
#include "nq/drums/content/SampleLibrary.h"

#include "nq/drums/content/ContentRanges.h"
#include "nq/drums/content/FlacDecode.h"

#include "nq/files/GuardedParse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace nq::drums
{
namespace
{
// One slot per Piece, used under sampleSetsLock; being weak, it does not keep a set's samples in
// memory.
std::array<std::weak_ptr<const SamplePiece>, pieceCount> sampleSets;
std::mutex sampleSetsLock;

bool holdsSampleFiles (const juce::File& folder)
{
    return folder.isDirectory() && !folder.findChildFiles (juce::File::findFiles, false, "samples_*.json").isEmpty();
}

// Stricter than juce::var's conversions, which would also turn text and booleans into numbers.
bool isNumber (const juce::var& value) noexcept { return value.isInt() || value.isInt64() || value.isDouble(); }

std::optional<double> finiteNumber (const juce::var& value) noexcept
{
    if (!isNumber (value))
        return std::nullopt;
    const auto x = static_cast<double> (value);
    return std::isfinite (x) ? std::optional<double> (x) : std::nullopt;
}

/** A hit's "file" names something inside the folder: relative, no "..", no home shorthand. */
bool staysInside (const juce::String& path)
{
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return false;
    // Compares whole path parts, so "a/../b.flac" is refused while "a..b.flac" passes.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part == "..")
            return false;
    return true;
}

// Reads a zone's notes, cut to whole numbers: 38.7 gives 38. Entries that are not numbers are
// skipped, while one out of range or an overlong list marks the check as failed. The range test
// precedes the cast, so the value fits.
std::vector<std::int32_t> readNotes (const juce::var& notes, RangeCheck& check)
{
    std::vector<std::int32_t> result;
    if (const auto* list = notes.getArray();
        list != nullptr && check.acceptCount ("notes", static_cast<std::size_t> (list->size()), drums::maxNotes))
        for (const auto& element : *list)
            if (const auto note = finiteNumber (element);
                note && check.accept ("notes", std::trunc (*note), drums::note))
                result.push_back (static_cast<std::int32_t> (*note));
    return result;
}
} // namespace

juce::File SampleLibrary::folder()
{
    const auto samples = juce::SystemStats::getEnvironmentVariable ("KETTAVO_SAMPLES", {});
    // "off" ends the search at once, so neither KETTAVO_CONTENT nor the user's folder is
    // consulted.
    if (samples == "off")
        return {};

    // A relative name is a folder below the working directory, like any path a user types.
    const auto named = [] (const juce::String& path)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };
    juce::Array<juce::File> candidates;
    if (samples.isNotEmpty())
        candidates.add (named (samples));
    if (const auto content = juce::SystemStats::getEnvironmentVariable ("KETTAVO_CONTENT", {}); content.isNotEmpty())
        candidates.add (named (content).getChildFile ("samples"));
    candidates.add (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                        .getChildFile ("Tolvane/Content/Kettavo/samples"));

    // The first candidate holding a description wins. A KETTAVO_SAMPLES folder without one is
    // passed over in favour of the next.
    for (const auto& candidate : candidates)
        if (holdsSampleFiles (candidate))
            return candidate;
    return {};
}

// Null when no folder is found or the set cannot be read. The lock is held through the decoding,
// so a second caller waits for the set instead of decoding it again.
std::shared_ptr<const SamplePiece> SampleLibrary::load (Piece piece)
{
    const std::scoped_lock lock (sampleSetsLock);
    auto& entry = sampleSets[static_cast<std::size_t> (piece)];
    if (auto live = entry.lock())
        return live;

    const auto where = folder();
    if (where == juce::File())
        return nullptr;
    auto result = read (where, piece);
    // A null result leaves the slot empty, so a failed piece is tried anew on the next call.
    entry = result;
    return result;
}

// Null when the description is unreadable, incomplete or refused, or when no zone is playable.
// byteBudget bounds the decoded floats of the whole set, not of one recording.
std::shared_ptr<const SamplePiece> SampleLibrary::read (const juce::File& where, Piece piece, std::int64_t byteBudget)
{
    const auto file = where.getChildFile (juce::String ("samples_") + pieceInfo (piece).id + ".json");
    const auto read = files::readGuardedJson (file, { maxDescriptionBytes, "Sample set" });
    if (!read)
        return nullptr;
    const auto& json = *read;
    const auto* channelList = json.getProperty ("channels", {}).getArray();
    const auto* zoneList = json.getProperty ("zones", {}).getArray();
    if (channelList == nullptr || zoneList == nullptr)
        return nullptr;

    auto set = std::make_shared<SamplePiece>();
    set->source = json.getProperty ("source", {}).toString();
    const auto rate = finiteNumber (json.getProperty ("sampleRate", {}));
    const int channels = channelList->size();
    // Just the number of listed channels counts here: 2, or 3 when the set has a close channel.
    // decodeFlac later demands exactly this count of the recordings.
    if (!rate || *rate <= 0.0 || (channels != 2 && channels != 3))
        return nullptr;
    // Every number is checked before any recording is decoded: a set with one insane value is refused whole.
    RangeCheck check;
    const auto refuse = [&file, &check]
    {
        logRefusedContent (file.getFullPathName(), check.getProblem());
        return nullptr;
    };
    if (!check.accept ("sampleRate", *rate, drums::sampleRate) ||
        !check.acceptCount ("zones", static_cast<std::size_t> (zoneList->size()), drums::maxZones))
        return refuse();
    for (const auto& zoneValue : *zoneList)
    {
        // Called for its checks alone; the notes themselves are read again in the second pass.
        readNotes (zoneValue.getProperty ("notes", {}), check);
        if (const auto* hitList = zoneValue.getProperty ("hits", {}).getArray();
            hitList != nullptr &&
            check.acceptCount ("hits", static_cast<std::size_t> (hitList->size()), drums::maxHits))
            for (const auto& hitValue : *hitList)
            {
                // A power or peak that is missing or not a number is no range failure; the second
                // pass decides what becomes of that hit.
                if (const auto power = finiteNumber (hitValue.getProperty ("power", {})))
                    check.accept ("power", *power, drums::power);
                if (const auto peak = finiteNumber (hitValue.getProperty ("peak", {})))
                    check.accept ("peak", *peak, drums::peak);
            }
        if (check.failed())
            return refuse();
    }
    set->sampleRate = *rate;
    set->hasCloseChannel = channels == 3;

    // The frame limit follows the set's rate: at 48000 Hz, each second of maxHitSeconds allows
    // 48000 frames.
    const auto maxFrames = static_cast<std::int64_t> (std::min (maxHitSeconds * set->sampleRate, 1.0e15));
    std::int64_t decodedBytes = 0;
    bool full = false;
    for (const auto& zoneValue : *zoneList)
    {
        SampleZone zone;
        zone.notes = readNotes (zoneValue.getProperty ("notes", {}), check);
        // Once the budget is full, later zones get no hits and are dropped below.
        if (const auto* hitList = zoneValue.getProperty ("hits", {}).getArray(); hitList != nullptr && !full)
        {
            for (const auto& hitValue : *hitList)
            {
                const auto path = hitValue.getProperty ("file", {});
                if (!path.isString() || !staysInside (path.toString()))
                    continue;
                // A missing power counts as 0, but one that is present and not a number costs the
                // hit. The peak is treated alike.
                const auto power =
                    hitValue.hasProperty ("power") ? finiteNumber (hitValue["power"]) : std::optional<double> (0.0);
                const auto peak =
                    hitValue.hasProperty ("peak") ? finiteNumber (hitValue["peak"]) : std::optional<double> (0.0);
                if (!power || !peak)
                    continue;
                bool overBudget = false;
                // The decoder gets what is left of the budget: with 1000000 bytes allowed and
                // 900000 used, a stereo recording may have 100000 / 8 = 12500 frames.
                auto decoded = decodeFlac (where.getChildFile (path.toString()).getFullPathName().toStdString(),
                                           channels, maxFrames, byteBudget - decodedBytes, &overBudget);
                if (!decoded)
                {
                    // The set keeps what it has once a recording would pass its memory bound.
                    full = overBudget;
                    if (full)
                        break;
                    // Other failures, such as an absent file or another channel count, cost this
                    // hit alone.
                    continue;
                }
                // Counted before the move below empties the vector.
                decodedBytes += static_cast<std::int64_t> (decoded->samples.size() * sizeof (float));
                SampleHit hit;
                hit.power = static_cast<float> (*power);
                hit.peak = static_cast<float> (*peak);
                hit.frames = static_cast<std::int32_t> (decoded->frames);
                hit.samples = std::move (decoded->samples);
                zone.hits.push_back (std::move (hit));
            }
        }
        if (zone.hits.empty() || zone.notes.empty())
            continue;
        // Ascending power, equal ones in file order; the level below relies on the strongest hit
        // being last.
        std::stable_sort (zone.hits.begin(), zone.hits.end(),
                          [] (const SampleHit& a, const SampleHit& b) { return a.power < b.power; });
        const float largest = zone.hits.back().power;
        // The level is the root of the largest power, so 0.04 gives 0.2. Below 1e-9 it stays at
        // the root of 1e-9, which keeps it above zero and keeps negative powers, which the range
        // admits, away from the square root.
        zone.level = largest < 1.0e-9f ? 3.1622778e-5f : std::sqrt (largest);
        set->zones.push_back (std::move (zone));
    }
    if (set->zones.empty())
        return nullptr;
    return set;
}
} // namespace nq::drums
