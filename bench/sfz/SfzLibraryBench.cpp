// Generates a piano-like library (88 keys x 4 layers x 3 round robins, stereo
// 24-bit 48 kHz), drops it from the page cache, loads it and renders streaming
// voices. Usage: nq_sfz_bench [MiB = 1024] [folder = a new temporary folder].
// A folder that already holds the library from an earlier run is used as it is
// and kept; the 50x row then also prints what the first reads of new streams waited for.
// A third argument N renders only the 50x row, N times.
// Last, it times loads of two outsized instruments: one sample played from
// 100000 offsets, and small files that each include the next one 16 times.
#include "nq/sfz/SampleData.h"
#include "nq/sfz/Sfizz.h"
#include "nq/sfz/StreamPool.h"
#include "nq/sfz/StreamTrace.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sys/mman.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
// 88 x 4 x 3 makes 1,056 sample files. The "seq_length=3" written by generate() is a literal and
// has to follow any change of robins.
constexpr int keys = 88, layers = 4, robins = 3;
constexpr double rate = 48000.0;

// Resident memory of the process as Linux reports it in KiB. The 6 skips "VmRSS:"; stol passes
// over the blanks and stops at the unit. Returns -1 if the line is not found.
long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

/** CPU time of every thread of the process but the calling one (the stream workers), in seconds. */
double otherThreadsCpuSeconds()
{
    const auto self = std::to_string (::gettid());
    double total = 0.0;
    // Threads that have ended are no longer listed, so the difference of two calls is meaningful
    // only while the same threads live on.
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        if (task.path().filename() == self)
            continue;
        // The first number in schedstat is the time spent on a CPU, in nanoseconds. A thread that
        // ends between the listing and the read simply adds nothing.
        std::ifstream stat (task.path() / "schedstat");
        long long ns = 0;
        if (stat >> ns)
            total += static_cast<double> (ns) * 1e-9;
    }
    return total;
}

// This clock stands still while the calling thread sleeps or waits for a core, unlike the steady
// clock used for elapsed time.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
}

// The "samples/" prefix is 8 characters long, and generate() cuts exactly those off again when it
// writes the region.
std::string sampleName (int key, int layer, int robin)
{
    return "samples/k" + std::to_string (key) + "_v" + std::to_string (layer) + "_r" + std::to_string (robin) + ".wav";
}

// Writes the samples first and piano.sfz last. main() takes the presence of piano.sfz as the sign
// of a finished library, so this order keeps an interrupted run from being reused.
bool generate (const std::filesystem::path& folder, std::int64_t bytes)
{
    const int files = keys * layers * robins;
    // A frame is 2 channels of 3 bytes. For 1,024 MiB that gives 1073741824 / 1056 / 6 = 169466
    // frames, about 3.5 seconds per file. The size limit in main() keeps the result within int.
    const int frames = static_cast<int> (bytes / files / 6);
    std::filesystem::create_directories (folder / "samples");
    juce::AudioBuffer<float> buffer (2, frames);
    // The fixed seed makes the noise the same in every run of the same size, so results can be
    // compared between runs.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-0.01f, 0.01f);
    std::string sfz = "<control> default_path=samples/\n<global> ampeg_release=0.5\n";
    for (int key = 0; key < keys; ++key)
        for (int layer = 0; layer < layers; ++layer)
        {
            // Layer 1 covers velocities 33 to 64, and so on in steps of 32 from 1. Keys run from
            // 21 to 108.
            sfz += "<group> key=" + std::to_string (21 + key) + " lovel=" + std::to_string (1 + layer * 32) +
                   " hivel=" + std::to_string (layer * 32 + 32) + " seq_length=3\n";
            for (int robin = 0; robin < robins; ++robin)
            {
                // Equal temperament upwards from 27.5 Hz: key 12 is an octave higher at 55 Hz.
                const double hz = 27.5 * std::pow (2.0, key / 12.0);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < frames; ++i)
                        buffer.setSample (c, i,
                                          0.3f * static_cast<float> (std::sin (2.0 * M_PI * hz * i / rate)) *
                                                  std::exp (-i / (rate * 3.0f)) +
                                              noise (random));
                juce::WavAudioFormat wav;
                const juce::File file ((folder / sampleName (key, layer, robin)).string());
                auto stream = std::make_unique<juce::FileOutputStream> (file);
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
                if (writer == nullptr)
                    return false;
                // The writer owns the stream once it has been created, so the unique_ptr must let
                // go or the stream would be deleted twice. When no writer was made the stream is
                // still ours, which is why the null check comes first.
                stream.release();
                writer->writeFromAudioSampleBuffer (buffer, 0, frames);
                // seq_position counts from 1, so robin 0 becomes position 1. The path is given
                // without its folder because default_path supplies it.
                sfz += "<region> sample=" + sampleName (key, layer, robin).substr (8) +
                       " seq_position=" + std::to_string (robin + 1) + "\n";
            }
        }
    std::ofstream (folder / "piano.sfz", std::ios::binary) << sfz;
    return true;
}

/** Share of the library's pages in the page cache: a stream read of a page
    that is not waits for the disk. */
double residentShare (const std::filesystem::path& folder)
{
    std::int64_t pages = 0, resident = 0;
    const auto pageSize = static_cast<std::size_t> (::sysconf (_SC_PAGESIZE));
    std::vector<unsigned char> map;
    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
    {
        // mmap refuses a length of 0, so empty files are left out.
        if (!entry.is_regular_file() || entry.file_size() == 0)
            continue;
        const int fd = ::open (entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        const auto size = static_cast<std::size_t> (entry.file_size());
        // Mapping a file does not read it in, so the measurement leaves the page cache as it found
        // it. The mapping stays valid after the descriptor is closed.
        void* data = ::mmap (nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        ::close (fd);
        if (data == MAP_FAILED)
            continue;
        // mincore fills one byte per page, a partly used last page included: 4,097 bytes need 2
        // entries with pages of 4,096.
        map.resize ((size + pageSize - 1) / pageSize);
        if (::mincore (data, size, map.data()) == 0)
            for (auto page : map)
            {
                ++pages;
                // The lowest bit of the byte tells whether the page is resident; the other bits
                // carry no defined meaning and are masked off.
                resident += page & 1;
            }
        ::munmap (data, size);
    }
    // In percent, from 0 to 100; 0 if no page could be examined.
    return pages > 0 ? 100.0 * static_cast<double> (resident) / static_cast<double> (pages) : 0.0;
}

void dropFromPageCache (const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        if (entry.is_regular_file())
        {
            // The sync has to come first: DONTNEED leaves pages that are not yet written to disk
            // in the cache, and a library generated a moment ago consists largely of such pages.
            const int fd = ::open (entry.path().c_str(), O_RDONLY);
            if (fd >= 0)
            {
                ::fdatasync (fd);
                ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close (fd);
            }
        }
}

// Takes a copy because it sorts. The rank is rounded down without interpolation: the median of 4
// values is at index 1. p runs from 0 to 1, where 1 gives the maximum; no values give 0.
double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[static_cast<std::size_t> (p * static_cast<double> (values.size() - 1))];
}

std::string spread (const std::vector<double>& ms)
{
    char text[96];
    std::snprintf (text, sizeof (text), "median %.3f, 99 %% %.3f, max %.3f ms", percentile (ms, 0.5),
                   percentile (ms, 0.99), percentile (ms, 1.0));
    return text;
}

/** Matches each first read of a new stream to the block that started its voice
    (the last one with note-ons before the worker took it up) and prints where
    the time went: the worker's wake-up, waiting behind other new streams,
    opening the file, the read itself. A read done after the head's frames have
    played (deadlineMs) is late. */
void printFirstReads (const std::vector<std::int64_t>& noteOnBlocks, double deadlineMs)
{
    using nq::sfz::StreamTrace;
    // The counter may run past the end of the array when more reads happen than fit, so it is
    // capped before it is used as a length.
    const std::vector<StreamTrace::Read> all (
        StreamTrace::records.begin(),
        StreamTrace::records.begin() + static_cast<long> (std::min (StreamTrace::count.load(), StreamTrace::capacity)));
    std::vector<StreamTrace::Read> reads;
    std::copy_if (all.begin(), all.end(), std::back_inserter (reads), [] (const auto& r) { return r.index == 0; });
    // Sorting by the time a worker took the read up puts reads of the same block next to each
    // other. The burst logic below relies on that: it ends a burst as soon as the block changes.
    std::sort (reads.begin(), reads.end(), [] (const auto& a, const auto& b) { return a.claimedNs < b.claimedNs; });
    std::vector<double> wakeUp, wait, open, read, total, frames, parallel;
    // One slot per stream worker. Worker numbers are taken modulo 16, so worker 17 would share
    // slot 1.
    std::vector<std::int64_t> busyNs (16), burstEndNs (16);
    std::int64_t burstStart = 0;
    // Ends the burst of one block and stores how many workers were busy on average: 2 ms and 1 ms
    // of work in a burst whose last read ends 2 ms after the note-on give 1.5. A burst without any
    // length is left out, which avoids dividing by zero. The slots are cleared for the next burst.
    const auto closeBurst = [&]
    {
        std::int64_t busy = 0, end = burstStart;
        for (std::size_t w = 0; w < busyNs.size(); ++w)
        {
            busy += busyNs[w];
            end = std::max (end, burstEndNs[w]);
        }
        if (end > burstStart)
            parallel.push_back (static_cast<double> (busy) / static_cast<double> (end - burstStart));
        std::fill (busyNs.begin(), busyNs.end(), 0);
        std::fill (burstEndNs.begin(), burstEndNs.end(), 0);
    };
    int late = 0, lateWaiting = 0, lateOpening = 0, lateReading = 0;
    // Stands for "no block yet", so that the first read opens a burst without closing one.
    std::size_t lastBlock = SIZE_MAX;
    std::map<std::int64_t, double> startWaitMs; // first read's start -> its wait since the note-on
    for (const auto& r : reads)
    {
        // Finds the first block after the read was taken up; the one before it is the block
        // wanted. With blocks at 100, 200 and 300, a read at 250 lands on 300 and steps back to
        // 200. A read earlier than the first block has no note-on to measure from and is skipped.
        auto block = std::upper_bound (noteOnBlocks.begin(), noteOnBlocks.end(), r.claimedNs);
        if (block == noteOnBlocks.begin())
            continue;
        --block;
        const auto index = static_cast<std::size_t> (block - noteOnBlocks.begin());
        const double waited = static_cast<double> (r.claimedNs - *block) * 1e-6;
        startWaitMs[r.claimedNs] = waited;
        // The first read of a block shows how long the workers took to wake up. Later ones in the
        // same block may also have waited behind other streams, so they count only towards the
        // general wait.
        if (index != lastBlock)
        {
            if (lastBlock != SIZE_MAX)
                closeBurst();
            burstStart = *block;
            wakeUp.push_back (waited);
        }
        lastBlock = index;
        const auto w = static_cast<std::size_t> (r.worker) % busyNs.size();
        busyNs[w] += r.openNs + r.readNs;
        // A worker can serve several streams in one burst; its busy times add up, while its end is
        // that of the latest one.
        burstEndNs[w] = std::max (burstEndNs[w], r.claimedNs + r.openNs + r.readNs);
        const double opening = static_cast<double> (r.openNs) * 1e-6, reading = static_cast<double> (r.readNs) * 1e-6;
        wait.push_back (waited);
        open.push_back (opening);
        read.push_back (reading);
        total.push_back (waited + opening + reading);
        frames.push_back (static_cast<double> (r.frames));
        if (waited + opening + reading > deadlineMs)
        {
            ++late;
            const double most = std::max ({ waited, opening, reading });
            // The comparisons add 0 or 1. On a tie two causes are counted, so the three figures
            // can add up to more than the number of late reads.
            lateWaiting += most == waited;
            lateOpening += most == opening;
            lateReading += most == reading;
        }
    }
    // No later read follows to close the last burst, so it is closed here, unless no read matched
    // a block at all.
    if (lastBlock != SIZE_MAX)
        closeBurst();
    // A first read with an open time of 0 did not open a file and is not counted as one.
    const auto opened = std::count_if (open.begin(), open.end(), [] (double ms) { return ms > 0.0; });
    std::printf ("    first reads of new streams: %zu after %zu blocks with note-ons, "
                 "%.0f frames each (median); head lasts %.3f ms\n",
                 total.size(), noteOnBlocks.size(), percentile (frames, 0.5), deadlineMs);
    std::printf ("      worker wake-up (note-on to the first stream taken up): %s\n", spread (wakeUp).c_str());
    std::printf ("      note-on to the read's start:                         %s\n", spread (wait).c_str());
    std::printf ("      files opened: %lld; open: %s\n", static_cast<long long> (opened), spread (open).c_str());
    std::printf ("      read and convert:                                    %s\n", spread (read).c_str());
    std::printf ("      note-on to data ready:                               %s\n", spread (total).c_str());
    // The later reads of each stream: each must be done before the frames read so far have played.
    for (int index = 1; index < StreamTrace::readsPerStream; ++index)
    {
        std::vector<double> doneMs;
        std::int64_t before = 0;
        int lateReads = 0;
        for (const auto& r : all)
        {
            if (r.index != index)
                continue;
            // Works back to the moment the stream's first read was taken up: this read's end minus
            // the time since then. An end at 900 with 700 since the first read gives 200. That
            // value is the key in startWaitMs and must match to the nanosecond; streams whose
            // first read was skipped above are not found and drop out here too.
            const auto firstStart = r.claimedNs + r.openNs + r.readNs - r.sinceFirstNs;
            const auto started = startWaitMs.find (firstStart);
            if (started == startWaitMs.end())
                continue;
            const double ms = started->second + static_cast<double> (r.sinceFirstNs) * 1e-6;
            doneMs.push_back (ms);
            // Frames the earlier reads have already delivered: after the first read for index 1,
            // plus one chunk for each further index. It remains 0 if no read of this index
            // matched.
            before = nq::sfz::StreamPool::firstReadFrames + (index - 1) * nq::sfz::StreamPool::chunkFrames;
            // The head's frames last deadlineMs, so the due time grows in proportion to the frames
            // at hand: as many streamed frames as the head holds would double it.
            lateReads += ms > deadlineMs * static_cast<double> (nq::sfz::headFrames + before) /
                                  static_cast<double> (nq::sfz::headFrames);
        }
        std::printf (
            "      read %d, note-on to data ready: %s; due at %.3f ms: %d late\n", index + 1, spread (doneMs).c_str(),
            deadlineMs * static_cast<double> (nq::sfz::headFrames + before) / static_cast<double> (nq::sfz::headFrames),
            lateReads);
    }
    std::printf ("      workers busy at once from note-on to the last first read (mean over bursts): %.2f\n",
                 parallel.empty()
                     ? 0.0
                     : std::accumulate (parallel.begin(), parallel.end(), 0.0) / static_cast<double> (parallel.size()));
    std::printf ("      done after the head ended: %d (mostly waiting %d, opening %d, reading %d)\n", late, lateWaiting,
                 lateOpening, lateReading);
}

/** pace: the speed to hold in x real time (as a host rendering that fast would), 0 for as fast as the player goes. */
void renderVoices (nq::sfz::Sfizz& player, int voices, int block, bool freewheel, double pace = 0.0)
{
    player.setFreewheeling (freewheel);
    player.allSoundOff();
    std::vector<float> left (static_cast<std::size_t> (block)), right (static_cast<std::size_t> (block));
    float* outputs[] = { left.data(), right.data() };
    // Renders one block between the silencing and the first reading of the counters, so that the
    // end of an earlier row's voices does not count towards this one.
    player.renderBlock (outputs, static_cast<std::size_t> (block), 1);
    const auto underrunsBefore = player.getNumUnderruns();
    const int seconds = 20;
    // 20 seconds at 48 kHz are 960,000 frames, which makes 3,750 blocks of 256 or 15,000 of 64.
    const int blocks = static_cast<int> (seconds * rate) / block;
    double worst = 0.0;
    int note = 0;
    std::vector<std::int64_t> noteOnBlocks;
    // At most one entry is added per block, so the vector does not allocate inside the timed loop.
    noteOnBlocks.reserve (static_cast<std::size_t> (blocks));
    nq::sfz::StreamTrace::clear();
    // Tracing is on for paced rows only, as the analysis of first reads needs a deadline, and that
    // follows from the pace.
    nq::sfz::StreamTrace::enabled = pace > 0.0;
    std::int64_t underrunsBehind = 0; // in blocks begun later than a block after their time
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds(), workersCpuStart = otherThreadsCpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        // Keep `voices` notes sounding: retrigger one note per block once they are all started.
        if (player.getNumActiveVoices() < voices)
        {
            // Notes go up through the 88 keys and then change velocity: note 87 is key 108 at
            // velocity 1, note 88 is key 21 at velocity 38. The division comes before the
            // multiplication, and the remainder keeps velocities within 1 to 127.
            for (int v = player.getNumActiveVoices(); v < voices; ++v, ++note)
                player.noteOn (0, 21 + note % keys, 1 + (note / keys * 37) % 127);
            noteOnBlocks.push_back (nq::sfz::StreamTrace::now());
        }
        // Started after the note-ons, so the worst block measures rendering alone.
        const auto t0 = Clock::now();
        const auto underrunsHere = player.getNumUnderruns();
        player.renderBlock (outputs, static_cast<std::size_t> (block), 1);
        worst = std::max (worst, std::chrono::duration<double> (Clock::now() - t0).count());
        // Block b is due to begin at b slots after the start; this asks whether it began more than
        // one whole slot late. At 50x with blocks of 256 a slot is about 0.107 ms.
        if (pace > 0.0 && std::chrono::duration<double> (t0 - start).count() > (b + 1) * block / rate / pace)
            underrunsBehind += player.getNumUnderruns() - underrunsHere;
        // Sleeps to a point counted from the start rather than for a duration, so one late wake-up
        // does not push back the blocks after it. A point already past returns at once, which lets
        // a delayed run catch up.
        if (pace > 0.0)
            std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (
                                                       std::chrono::duration<double> ((b + 1) * block / rate / pace)));
    }
    // In a paced row this includes the sleeps, so the speed printed is close to the pace; the
    // figure from the thread's CPU time then shows the headroom.
    const double elapsed = std::chrono::duration<double> (Clock::now() - start).count();
    nq::sfz::StreamTrace::enabled = false;
    const double cpu = threadCpuSeconds() - cpuStart, workersCpu = otherThreadsCpuSeconds() - workersCpuStart;
    char held[32] = "";
    if (pace > 0.0)
        std::snprintf (held, sizeof (held), " held at %.0fx", pace);
    // On a loaded machine the render thread waits for a core: its own CPU time tells the cost apart from that wait.
    std::printf ("  %2d voices, blocks of %3d%s%s: %6.1fx real time (%6.1fx of the "
                 "render thread's CPU time), worst block %.3f ms (%.1f %% of its time), "
                 "underruns %lld\n",
                 voices, block, freewheel ? " freewheeling" : "", held, seconds / elapsed, seconds / cpu,
                 worst * 1000.0, worst / (block / rate) * 100.0,
                 static_cast<long long> (player.getNumUnderruns() - underrunsBefore));
    if (pace > 0.0)
    {
        // Once the render thread has waited for a core it renders the missed blocks back to back, far above the pace.
        std::printf ("    underruns in blocks begun behind their time: %lld; stream workers used %.2f cores\n",
                     static_cast<long long> (underrunsBehind), workersCpu / elapsed);
        // The head's playing time at this pace: its frames take 1/pace of the time they would last
        // in real time, here in milliseconds.
        printFirstReads (noteOnBlocks, static_cast<double> (nq::sfz::headFrames) / rate / pace * 1000.0);
    }
    // Leaves the player silent for the next row, since all rows share one player.
    player.allSoundOff();
    player.renderBlock (outputs, static_cast<std::size_t> (block), 1);
}

// Loads with a player of its own, which is gone again on return. The head memory counter covers
// the whole process, so the value from before the load is subtracted. A refused load is a result
// to print, not an error that ends the run.
void timeLoad (const char* what, const std::filesystem::path& sfz)
{
    nq::sfz::Sfizz player;
    const auto headsBefore = nq::sfz::SampleStatistics::headBytes.load();
    const auto t0 = Clock::now();
    const bool loaded = player.loadSfzFile (sfz.string());
    const double seconds = std::chrono::duration<double> (Clock::now() - t0).count();
    std::printf ("  %s: %s, %d regions in %.2f s, head memory %.1f MiB, RSS %.1f MiB\n", what,
                 loaded ? "ok" : "refused", player.getNumRegions(), seconds,
                 static_cast<double> (nq::sfz::SampleStatistics::headBytes.load() - headsBefore) / 1048576.0,
                 residentKiB() / 1024.0);
}

/** Loads instruments far larger than any library: their cost must stay bounded. */
void timeOutsizedLoads (const std::filesystem::path& folder)
{
    std::filesystem::create_directories (folder);
    {
        // Ten seconds of mono 16-bit audio.
        juce::AudioBuffer<float> buffer (1, 480000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.3f * static_cast<float> (std::sin (i * 0.01)));
        auto stream = std::make_unique<juce::FileOutputStream> (juce::File ((folder / "one.wav").string()));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 16, {}, 0));
        if (writer == nullptr)
            return;
        // The same change of ownership as in generate(): released only once a writer exists to own
        // the stream.
        stream.release();
        // The writer is destroyed at the end of this block, which completes the WAV header before
        // the file is loaded below.
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    std::string offsets;
    // The largest offset is 99,999 x 4 = 399,996, still inside the 480,000 frames of the sample,
    // and no two regions share one.
    for (int i = 0; i < 100000; ++i)
        offsets +=
            "<region> sample=one.wav key=" + std::to_string (i % 128) + " offset=" + std::to_string (i * 4) + "\n";
    std::ofstream (folder / "offsets.sfz", std::ios::binary) << offsets;

    // Each file, padded to 1 KB, holds a region and includes the next 16 times; the last is missing.
    const int depth = 8;
    // Writes fan0 to fan7, and fan7 names a fan8 that is not written. Followed in full, the tree
    // would hold 1 + 16 + ... + 16^7 = 286,331,153 regions from 8 small files.
    for (int level = 0; level < depth; ++level)
    {
        std::string text = "<region> sample=one.wav key=60\n";
        for (int i = 0; i < 16; ++i)
            text += "#include \"fan" + std::to_string (level + 1) + ".sfz\"\n";
        // The min keeps the unsigned subtraction from wrapping should the text outgrow the
        // padding. Here the text has 351 characters, so 673 dashes follow.
        text += "// " + std::string (1024 - std::min<std::size_t> (1000, text.size()), '-') + "\n";
        std::ofstream (folder / ("fan" + std::to_string (level) + ".sfz"), std::ios::binary) << text;
    }

    std::printf ("Loads of outsized instruments:\n");
    timeLoad ("one sample at 100000 offsets", folder / "offsets.sfz");
    timeLoad ("1 KB files, each including the next 16 times, 8 deep", folder / "fan0.sfz");
}
} // namespace

int main (int argc, char** argv)
{
    char* end = nullptr;
    const std::int64_t mib = argc > 1 ? std::strtoll (argv[1], &end, 10) : 1024;
    // Rejects an argument without digits, with anything after the number, or outside 1 to
    // 1,048,576 MiB. The upper limit also keeps the shift to bytes and the frame count in
    // generate() in range.
    if (argc > 1 && (end == argv[1] || *end != '\0' || mib <= 0 || mib > (1 << 20)))
    {
        std::printf ("Usage: %s [library size in MiB] [folder] [paced runs]\n", argv[0]);
        return 2;
    }
    // Without a second argument the folder belongs to this run and is deleted at the end; a folder
    // named by the user is kept.
    const bool ownFolder = argc <= 2;
    const bool reuse = !ownFolder && std::filesystem::is_regular_file (std::filesystem::path (argv[2]) / "piano.sfz");
    const std::filesystem::path folder =
        ownFolder ? std::filesystem::temp_directory_path() / ("nq-sfz-bench-" + std::to_string (::getpid()))
                  : std::filesystem::path (argv[2]);
    // Taken from the argument even when a library is reused; the share of the library printed
    // after the load refers to this number.
    const std::int64_t bytes = mib << 20;
    // Comes before the space query, which fails on a path that does not exist.
    std::filesystem::create_directories (folder);
    const auto space = std::filesystem::space (folder);
    if (!reuse && static_cast<std::int64_t> (space.available) < 2 * bytes)
    {
        std::printf ("Refused: %lld MiB free in %s, twice the library (%lld MiB) needed.\n",
                     static_cast<long long> (space.available >> 20), folder.c_str(), static_cast<long long> (2 * mib));
        return 1;
    }

    if (reuse)
        std::printf ("Using the library in %s\n", folder.c_str());
    else
    {
        std::printf ("Generating a %lld MiB library in %s ...\n", static_cast<long long> (mib), folder.c_str());
        if (!generate (folder, bytes))
            return 1;
    }
    dropFromPageCache (folder);

    {
        // The block ends the player's life before the outsized loads start and before the folder
        // is removed.
        nq::sfz::Sfizz player;
        const long rssBefore = residentKiB();
        const auto readBefore = nq::sfz::SampleStatistics::bytesReadByLoads.load();
        const auto t0 = Clock::now();
        const bool loaded = player.loadSfzFile ((folder / "piano.sfz").string());
        const double loadSeconds = std::chrono::duration<double> (Clock::now() - t0).count();
        const long rssAfter = residentKiB();
        std::printf ("Load (cold page cache): %s, %d regions in %.2f s\n", loaded ? "ok" : "FAILED",
                     player.getNumRegions(), loadSeconds);
        std::printf ("  bytes read %.1f MiB, head memory %.1f MiB\n",
                     static_cast<double> (nq::sfz::SampleStatistics::bytesReadByLoads.load() - readBefore) / 1048576.0,
                     static_cast<double> (nq::sfz::SampleStatistics::headBytes.load()) / 1048576.0);
        std::printf ("  RSS %.1f MiB (%.1f MiB before the load): %.1f %% of the library, target below 10 %%\n",
                     rssAfter / 1024.0, rssBefore / 1024.0, rssAfter * 1024.0 / static_cast<double> (bytes) * 100.0);

        // Rendering measures the player, not the disk: the files come from the page cache.
        std::vector<char> sink (1 << 20);
        // Reads each file to its end and throws the data away, which brings it into the page
        // cache. The last, partial read makes the stream fail and ends the loop, but its bytes
        // have been read by then.
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
            if (entry.is_regular_file())
                for (std::ifstream in (entry.path(), std::ios::binary);
                     in.read (sink.data(), static_cast<std::streamsize> (sink.size()));)
                {
                }
        std::printf ("Rendering streaming voices at 48 kHz (files in the page cache):\n");
        // 0 means no third argument, hence the full table. Text that is not a number also becomes
        // 0 in atoi and is raised to 1.
        const int pacedRuns = argc > 3 ? std::max (1, std::atoi (argv[3])) : 0;
        if (pacedRuns == 0)
        {
            for (int voices : { 16, 64 })
                for (int block : { 64, 256, 512 })
                    renderVoices (player, voices, block, false);
            for (int voices : { 16, 64 })
                renderVoices (player, voices, 256, true);
        }
        // Runs once after the full table, or as often as the third argument asks.
        for (int run = 0; run < std::max (1, pacedRuns); ++run)
        {
            // Measured anew before each run, because the system may have evicted pages in the
            // meantime, and underruns caused by the disk would otherwise look like the player's.
            std::printf ("  library in the page cache: %.1f %%\n", residentShare (folder));
            renderVoices (player, 64, 256, false, 50.0);
        }
        std::printf ("Target: 64 voices at 50x real time or more, blocks of 256, no underrun; load under 3 s.\n");
    }
    timeOutsizedLoads (folder / "outsized");
    // The outsized files go in either case, so a folder that is kept holds just the library for
    // its next use.
    std::filesystem::remove_all (folder / "outsized");
    if (ownFolder)
        std::filesystem::remove_all (folder);
    return 0;
}
