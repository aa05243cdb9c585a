/*
 * Turns SFZ text into an Instrument in two passes. The first walks the sections in order, merges
 * the opcodes each region inherits, and queues a sample request or a log line as an entry. Once
 * all the heads are loaded together, the second pass walks the entries in the same order, writes
 * the log lines, fits each region to its sample and moves the playable ones into the instrument.
 * Ownership of the samples in use passes over last.
 */
#include "nq/sfz/Instrument.h"

#include "nq/sfz/HeadLoader.h"
#include "nq/sfz/Numbers.h"
#include "nq/sfz/SamplePaths.h"
#include "nq/sfz/SfzText.h"

#include <algorithm>
#include <map>
#include <set>

namespace nq::sfz
{
namespace
{
/** Puts end, offset and loop inside the sample and picks the default loop mode. */
void fitToSample (Region& r, const SampleData& s)
{
    // The end is the last frame played, not one past it: a sample of 1000 frames ends at 999 at
    // most. A negative end also becomes the last frame.
    const std::int64_t last = s.fileFrames - 1;
    r.end = (r.end < 0 || r.end > last) ? last : r.end;
    // Needs the end settled above, as it is the upper bound here.
    r.offset = std::clamp<std::int64_t> (r.offset, 0, r.end);

    // The file's own loop counts only when the region gives neither point; a single point from the
    // region keeps both of the file's out.
    if (r.loopStart < 0 && r.loopEnd < 0 && s.fileLoopStart >= 0)
    {
        r.loopStart = s.fileLoopStart;
        r.loopEnd = s.fileLoopEnd;
    }
    // Decided before the missing points are filled in below, since after that nearly every sample
    // would appear to have a loop.
    if (r.loopMode == LoopMode::unset)
        r.loopMode = (r.loopStart >= 0 && r.loopEnd > r.loopStart) ? LoopMode::continuous : LoopMode::noLoop;
    if (r.loopStart < 0)
        r.loopStart = 0;
    if (r.loopEnd < 0 || r.loopEnd > r.end)
        r.loopEnd = r.end;
    // An empty or reversed loop, such as 500 to 200, becomes the whole range from 0 to the end.
    if (r.loopStart >= r.loopEnd)
    {
        r.loopStart = 0;
        r.loopEnd = r.end;
    }
}

// Settings from control sections that apply to the regions after them.
struct ControlState
{
    std::string defaultPath;
    int noteOffset = 0;
    int octaveOffset = 0;
};

// Serves as its own log while it reads, so that messages can wait in entries beside the regions.
// Meant for one build call, which moves the regions out of pending.
class Builder
{
public:
    Builder (Instrument& target, const std::filesystem::path& sfzFile, LoadLog& logToUse)
        : instrument (target), log (*this), finalLog (logToUse), paths (sfzFile.parent_path())
    {
    }

    void build (const std::vector<Section>& sections)
    {
        for (const auto& section : sections)
            take (section);
        // Every request has to be in before this, and take has answers only after it.
        heads.loadAll();
        // The log keeps the order of the text: sample errors among the opcode lines.
        for (auto& entry : entries)
        {
            if (entry.region == nullptr)
            {
                if (entry.opcode)
                    finalLog.unsupportedOpcode (entry.text);
                else
                    finalLog.write (entry.text);
                continue;
            }
            // Entries were queued in the order of their requests, which is the order take expects.
            // Only the first failure of a file brings an error text, but each region that needs it
            // is dropped.
            const auto result = heads.take (entry.ticket);
            if (result.error != nullptr)
                finalLog.write ("SFZ: cannot load sample " + entry.text + ": " + *result.error);
            auto& region = *entry.region;
            if (result.data == nullptr)
            {
                noteDropped (region, entry.text);
                continue;
            }
            fitToSample (region, *result.data);
            region.data = result.data;
            // The first playable region that names a default keyswitch wins; a dropped region has
            // no say.
            if (region.swDefault >= 0 && instrument.defaultKeyswitch < 0)
                instrument.defaultKeyswitch = region.swDefault;
            instrument.regions.push_back (std::move (region));
        }
        // After the loop, because take marks the heads in use. The pointers held by the regions
        // stay valid: the owner changes, the sample objects do not move.
        heads.keepUsed (instrument.samples);
    }

    void noteDropped (const Region& region, const std::filesystem::path& file)
    {
        auto& dropped = instrument.dropped;
        // Only the first dropped region is described; later ones just add to the count.
        if (dropped.regions++ == 0)
        {
            dropped.firstSample = region.sample;
            std::error_code error;
            // If the check itself fails, the file is not reported as missing.
            dropped.firstIsMissing = !std::filesystem::exists (file, error) && !error;
        }
    }

    // Log lines wait until the samples are loaded.
    void unsupportedOpcode (const std::string& name) { entries.push_back ({ name, true, nullptr, 0 }); }
    void write (const std::string& line) { entries.push_back ({ line, false, nullptr, 0 }); }

private:
    void take (const Section& section)
    {
        switch (section.header)
        {
            case Header::none: return;
            case Header::control:
                // A new control section forgets the old default path, while the note and octave
                // offsets last until they are set again.
                control.defaultPath.clear();
                readControl (section.opcodes);
                return;
            case Header::global:
                // A new section replaces its own level and clears the narrower ones, so a group
                // under an earlier global does not leak into this one.
                global = section.opcodes;
                master.clear();
                group.clear();
                return;
            case Header::master:
                master = section.opcodes;
                group.clear();
                return;
            case Header::group: group = section.opcodes; return;
            case Header::region: addRegion (section.opcodes); return;
            case Header::curve: instrument.curves.define (section.opcodes); return;
            case Header::other: log.unsupportedOpcode ("<" + section.headerName + ">"); return;
        }
    }

    void readControl (const std::vector<Opcode>& opcodes)
    {
        for (const auto& op : opcodes)
        {
            // A numeric opcode whose value does not parse falls through to the last branch and is
            // logged as unsupported.
            const auto number = parseNumber (op.value);
            int cc = -1;
            if (op.name == "default_path")
                control.defaultPath = op.value;
            else if (op.name == "note_offset" && number)
                control.noteOffset = static_cast<int> (std::clamp (*number, -127.0, 127.0));
            else if (op.name == "octave_offset" && number)
                control.octaveOffset = static_cast<int> (std::clamp (*number, -10.0, 10.0));
            else if ((cc = indexedName (op.name, "set_cc", "", numControllers - 1)) >= 0 && number)
                instrument.initialControllers[static_cast<std::size_t> (cc)] =
                    static_cast<float> (std::clamp (*number, 0.0, 127.0));
            else if (op.name.rfind ("label_", 0) == 0 || op.name.rfind ("hint_", 0) == 0)
                continue;
            else
                log.unsupportedOpcode (op.name);
        }
    }

    void addRegion (const std::vector<Opcode>& opcodes)
    {
        Region region;
        // In semitones: a note offset of 1 with an octave offset of -1 gives -11.
        const int keyOffset = control.noteOffset + 12 * control.octaveOffset;
        // Applied from the broadest level to the narrowest, so the region's own opcodes come last.
        for (const auto* level : std::array<const std::vector<Opcode>*, 4> { &global, &master, &group, &opcodes })
            for (const auto& op : *level)
                if (applyOpcode (region, op, keyOffset) == OpcodeResult::unsupported)
                    log.unsupportedOpcode (op.name);

        // A region without a sample leaves no entry and is not counted as dropped.
        if (region.sample.empty())
            return;
        // A name starting with an asterisk is not looked up as a file; it is logged and the region
        // skipped.
        if (region.sample.front() == '*')
        {
            log.unsupportedOpcode ("sample=" + region.sample);
            return;
        }
        const auto file = paths.resolve (control.defaultPath, region.sample);
        // Reads the offset before the region is moved away on the next line.
        const auto ticket = heads.request (file, region.offset);
        // Each region has its own allocation, so the pointer kept in its entry survives the growth
        // of pending.
        pending.push_back (std::make_unique<Region> (std::move (region)));
        entries.push_back ({ file.string(), false, pending.back().get(), ticket });
    }

    struct Entry
    {
        std::string text; // a log line, an opcode name, or the sample's path
        bool opcode = false;
        Region* region = nullptr; // set for a region waiting for its sample
        std::size_t ticket = 0;
    };

    Instrument& instrument;
    // Refers to this Builder, so messages are queued; finalLog is the real log, written only in
    // build.
    Builder& log;
    LoadLog& finalLog;
    SamplePaths paths;
    HeadLoader heads;
    std::vector<std::unique_ptr<Region>> pending;
    std::vector<Entry> entries;
    ControlState control;
    std::vector<Opcode> global, master, group;
};
} // namespace

std::unique_ptr<Instrument> loadInstrument (const std::filesystem::path& sfzFile, std::string_view text, LoadLog& log)
{
    auto instrument = std::make_unique<Instrument>();
    SfzTextReader reader (sfzFile.parent_path(), log);
    // The whole text is read first, so lines the reader logs come before those the Builder queued.
    const auto sections = reader.read (text, sfzFile);
    Builder (*instrument, sfzFile, log).build (sections);
    return instrument;
}
} // namespace nq::sfz
