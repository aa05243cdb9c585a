/*
 * Turns the flat list of trace records into a printed report on the audio callbacks. The records
 * are first cut into blocks, one per callback; one pass over the blocks then collects durations
 * and delays in milliseconds, which are printed as percentiles. The five slowest callbacks follow
 * with a timeline per thread, and after them the five widest pauses between callbacks. The cutting
 * relies on the order of the records: a block's records stand between its start and its end.
 */
#include "WorkerTraceReport.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
using Event = nq::te::WorkerTrace::Event;
using Record = nq::te::WorkerTrace::Record;

// One callback with the records of all threads that fall into it. Times are in nanoseconds, and an
// end of 0 means that no end was seen.
struct Block
{
    std::vector<Record> records;
    std::int64_t start = 0, end = 0;
};

std::vector<Block> splitIntoBlocks (const std::vector<Record>& records)
{
    std::vector<Block> blocks;
    Block* open = nullptr;
    for (const auto& r : records)
    {
        if (r.event == Event::blockStart)
        {
            blocks.push_back ({});
            // Taken anew after each push_back, which may move the blocks in memory and leave an
            // older pointer dangling.
            open = &blocks.back();
            open->start = r.nanos;
        }
        // Skips what lies outside a block: records before the first start, or those a helper adds
        // after the end.
        if (open == nullptr)
            continue;
        open->records.push_back (r);
        if (r.event == Event::blockEnd)
        {
            open->end = r.nanos;
            open = nullptr;
        }
    }
    // A trace that stops inside a callback leaves its last block without an end; its duration
    // would come out hugely negative.
    if (!blocks.empty() && blocks.back().end == 0)
        blocks.pop_back();
    return blocks;
}

double ms (std::int64_t nanos) { return (double)nanos / 1.0e6; }

/** One line per thread of the block: its wake-up after the first hand-out and its jobs. */
void printBlock (const Block& b, std::FILE* out)
{
    std::int64_t handOut = 0;
    // The map sorts by thread number, so the device's thread, number 0, is printed first. The
    // pointers refer to the block's own records, which stay unchanged meanwhile.
    std::map<int, std::vector<const Record*>> byThread;
    for (const auto& r : b.records)
    {
        if (r.event == Event::handOut && handOut == 0)
            handOut = r.nanos;
        byThread[r.thread].push_back (&r);
    }
    for (const auto& [thread, list] : byThread)
    {
        std::fprintf (out, "      %s %2d:", thread == 0 ? "device" : "helper", thread);
        std::int64_t jobStart = 0;
        for (const auto* r : list)
        {
            const double at = ms (r->nanos - b.start);
            switch (r->event)
            {
                case Event::handOut: std::fprintf (out, " hand-out %.3f", at); break;
                case Event::woken: std::fprintf (out, " posted(%d) %.3f", r->job, at); break;
                case Event::wake: std::fprintf (out, " woke %.3f", at); break;
                // Only remembered here; the job is printed at its end as start+length. Job 4
                // running from 0.120 to 0.420 ms appears as job4[0.120+0.300].
                case Event::jobStart: jobStart = r->nanos; break;
                case Event::jobEnd:
                    std::fprintf (out, " job%d[%.3f+%.3f]", r->job, ms (jobStart - b.start), ms (r->nanos - jobStart));
                    break;
                case Event::allDone: std::fprintf (out, " all-done %.3f", at); break;
                case Event::idle: std::fprintf (out, " idle %.3f", at); break;
                case Event::blockStart:
                case Event::blockEnd: break;
            }
        }
        std::fprintf (out, "\n");
    }
}

// Takes a copy to sort, because the caller's durations must stay in block order: they are looked
// up by block number later. The index is p times the count, cut to a whole number and held to the
// last element: of 200 values, 0.5 picks index 100 and 1.0 picks 199, the maximum. An empty list
// gives 0.
double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[(size_t)std::min ((double)values.size() - 1.0, p * (double)values.size())];
}
} // namespace

// Reads the whole trace at once; measure detaches the playback from the device before it calls
// this.
void printWorkerTraceReport (const nq::te::WorkerTrace& trace, double periodSeconds, std::FILE* out)
{
    const auto blocks = splitIntoBlocks (trace.getRecords());
    // With fewer than two blocks there is no distance between starts to report.
    if (blocks.size() < 2)
    {
        std::fprintf (out, "   trace: no blocks recorded\n");
        return;
    }
    // In milliseconds, like the collected values. For 128 frames at 48 kHz it is 2.667 ms, so a
    // callback counts as long above 2.133 ms, a gap as wide above 4 ms and a wake-up as late above
    // 0.667 ms.
    const double period = periodSeconds * 1000.0;
    std::vector<double> durations, gaps, wakeDelays, posting, waits;
    int longBlocks = 0, wideGaps = 0, lateWakes = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto& b = blocks[i];
        durations.push_back (ms (b.end - b.start));
        longBlocks += durations.back() > 0.8 * period;
        if (i > 0)
        {
            gaps.push_back (ms (b.start - blocks[i - 1].start));
            wideGaps += gaps.back() > 1.5 * period;
        }
        // Zero means "not seen yet" for both. Delays count from the latest hand-out, and events
        // before the first one are left out. The wait for helpers starts at the later of the
        // hand-out and the end of the device thread's own last job: hand-out at 1.0 ms, own job
        // done at 1.4 and all done at 1.5 make a wait of 0.1 ms.
        std::int64_t handOut = 0, lastOwnJob = 0;
        for (const auto& r : b.records)
            if (r.event == Event::handOut)
                handOut = r.nanos;
            else if (r.event == Event::woken && handOut != 0)
                posting.push_back (ms (r.nanos - handOut));
            else if (r.event == Event::jobEnd && r.thread == 0)
                lastOwnJob = r.nanos;
            else if (r.event == Event::allDone && handOut != 0)
                waits.push_back (ms (r.nanos - std::max (handOut, lastOwnJob)));
            else if (r.event == Event::wake && handOut != 0)
            {
                wakeDelays.push_back (ms (r.nanos - handOut));
                lateWakes += wakeDelays.back() > 0.25 * period;
            }
    }
    std::fprintf (
        out,
        "   trace: %zu blocks (%zu records dropped); callback ms mean %.3f, 99.9 %% %.3f, max %.3f; "
        "%d callbacks over 80 %% of the period\n",
        blocks.size(), trace.getNumDropped(),
        [&]
        {
            double s = 0;
            for (auto d : durations)
                s += d;
            return s / (double)durations.size();
        }(),
        percentile (durations, 0.999), percentile (durations, 1.0), longBlocks);
    std::fprintf (out, "   starts apart ms: 0.1 %% %.3f, 99.9 %% %.3f, max %.3f; %d gaps over 1.5 periods\n",
                  percentile (gaps, 0.001), percentile (gaps, 0.999), percentile (gaps, 1.0), wideGaps);
    std::fprintf (out, "   the device's thread waking its helpers ms: median %.3f, 99 %% %.3f, max %.3f\n",
                  percentile (posting, 0.5), percentile (posting, 0.99), percentile (posting, 1.0));
    // The mean is taken over all blocks, so a block without a wait counts as zero, while the
    // percentiles see only the waits recorded.
    double waited = 0.0;
    for (auto w : waits)
        waited += w;
    std::fprintf (
        out,
        "   the device's thread waiting for its helpers' last jobs ms: mean %.3f per block, 99 %% %.3f, max %.3f\n",
        waited / (double)blocks.size(), percentile (waits, 0.99), percentile (waits, 1.0));
    std::fprintf (
        out, "   helper wake-ups after the hand-out ms: median %.3f, 99 %% %.3f, max %.3f; %d over a quarter period\n",
        percentile (wakeDelays, 0.5), percentile (wakeDelays, 0.99), percentile (wakeDelays, 1.0), lateWakes);

    // Sorts block numbers instead of the blocks, so that order[k] - 1 still finds the callback
    // before and the printed number is the place in the trace.
    std::vector<size_t> order (blocks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return durations[a] > durations[b]; });
    std::fprintf (out, "   slowest callbacks (ms from the callback's start):\n");
    for (size_t k = 0; k < std::min<size_t> (5, order.size()); ++k)
    {
        const auto& b = blocks[order[k]];
        // Block 0 has none before it and prints 0.
        std::fprintf (out, "    block %zu: %.3f ms, started %.3f ms after the one before\n", order[k],
                      durations[order[k]], order[k] > 0 ? ms (b.start - blocks[order[k] - 1].start) : 0.0);
        printBlock (b, out);
    }
    // Starts at 1, since each entry stands for the pause before that block.
    std::vector<size_t> byGap;
    for (size_t i = 1; i < blocks.size(); ++i)
        byGap.push_back (i);
    // Measured from end to start, unlike the starts apart above. If a callback starts at 0 and
    // takes 2.0 ms and the next starts at 3.0, the starts are 3.0 apart but the pause is 1.0, so a
    // long callback does not pass for a late wake-up.
    std::sort (byGap.begin(), byGap.end(),
               [&] (size_t a, size_t b)
               { return blocks[a].start - blocks[a - 1].end > blocks[b].start - blocks[b - 1].end; });
    std::fprintf (out, "   widest gaps between one callback's end and the next one's start:\n");
    for (size_t k = 0; k < std::min<size_t> (5, byGap.size()); ++k)
    {
        const auto i = byGap[k];
        std::fprintf (out, "    block %zu: started %.3f ms after block %zu ended (which took %.3f ms)\n", i,
                      ms (blocks[i].start - blocks[i - 1].end), i - 1, durations[i - 1]);
    }
}
