// Other guitar plug-ins (LV2) played as Brasko's host bench plays Brasko: each plug-in given by URI is
// loaded through lilv with the features a DAW gives (URID map and unmap, options with the block
// length and sample rate, bounded, fixed and power-of-two block lengths, a worker), its control
// ports at their defaults, and plays 10 s of the same guitar-like input at 48 kHz in blocks of 256
// on every audio input; x real time by the thread's CPU time (median of the runs, wall clock beside).
// The worker's jobs run on this thread between blocks, their time left out of the figure: a host
// runs them on a thread of their own. With --notes N an instrument is played as the drum and piano
// benches play ours: N notes struck together on every event input, struck again every half second.
//   nq_lv2_peer_bench [--runs N] [--notes N] URI...
// Prints figures, judges nothing.
#include "nq/bench/GuitarLike.h"
#include "nq/bench/SpeedFigures.h"
#include "nq/bench/StruckNotes.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double seconds = 10.0;
constexpr double warmUpSeconds = 1.0;
constexpr std::uint32_t atomCapacity = 8192;

using Figure = nq::bench::SpeedFigure;

/** Numbers for URIs, for the whole run; only this thread maps. */
struct UridMap
{
    std::vector<std::string> uris;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        for (std::size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return (LV2_URID)(i + 1);
        self.uris.emplace_back (uri);
        return (LV2_URID)self.uris.size();
    }

    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& self = *static_cast<UridMap*> (handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }
};

/** Jobs the plug-in asks its worker for during a block, kept in storage reserved up front so that
    asking allocates nothing; and the worker's answers, handed back after the block. */
struct Worker
{
    struct Queue
    {
        std::vector<unsigned char> bytes;
        std::vector<std::uint32_t> sizes;

        Queue()
        {
            bytes.reserve (1 << 20);
            sizes.reserve (1024);
        }

        LV2_Worker_Status push (std::uint32_t size, const void* data)
        {
            if (bytes.size() + size > bytes.capacity() || sizes.size() == sizes.capacity())
                return LV2_WORKER_ERR_NO_SPACE;
            const auto* begin = static_cast<const unsigned char*> (data);
            bytes.insert (bytes.end(), begin, begin + size);
            sizes.push_back (size);
            return LV2_WORKER_SUCCESS;
        }

        void clear()
        {
            bytes.clear();
            sizes.clear();
        }
    };

    Queue jobs, answers, running;
    const LV2_Worker_Interface* interface = nullptr;
    LV2_Handle plugin = nullptr;
    long jobsDone = 0, timedJobs = 0;

    static LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data)
    {
        return static_cast<Worker*> (handle)->jobs.push (size, data);
    }

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data)
    {
        return static_cast<Worker*> (handle)->answers.push (size, data);
    }

    /** Runs the jobs asked for so far (jobs may ask for more) and returns the CPU seconds it took. */
    double runJobs()
    {
        if (interface == nullptr || jobs.sizes.empty())
            return 0.0;
        const double start = nq::bench::threadSeconds();
        while (!jobs.sizes.empty())
        {
            std::swap (running, jobs);
            std::size_t offset = 0;
            for (const auto size : running.sizes)
            {
                interface->work (plugin, respond, this, size, running.bytes.data() + offset);
                offset += size;
                ++jobsDone;
            }
            running.clear();
        }
        return nq::bench::threadSeconds() - start;
    }

    /** Hands the worker's answers to the plug-in, as a host does after a block. */
    void deliverAnswers()
    {
        if (interface == nullptr)
            return;
        std::size_t offset = 0;
        for (const auto size : answers.sizes)
        {
            if (interface->work_response != nullptr)
                interface->work_response (plugin, size, answers.bytes.data() + offset);
            offset += size;
        }
        answers.clear();
        if (interface->end_run != nullptr)
            interface->end_run (plugin);
    }
};

/** What the host gives every plug-in: the features and the options they carry. */
struct HostFeatures
{
    UridMap uridMap;
    LV2_URID_Map map { &uridMap, UridMap::map };
    LV2_URID_Unmap unmap { &uridMap, UridMap::unmap };
    Worker worker;
    LV2_Worker_Schedule schedule { &worker, Worker::schedule };
    std::int32_t blockLength = block, sequenceSize = (std::int32_t)atomCapacity;
    float sampleRate = (float)rate;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> list;

    HostFeatures (const HostFeatures&) = delete;
    HostFeatures& operator= (const HostFeatures&) = delete;
    HostFeatures()
    {
        const auto intType = map.map (map.handle, LV2_ATOM__Int);
        for (const char* key :
             { LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
            options.push_back (
                { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, key), sizeof (blockLength), intType, &blockLength });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__sequenceSize),
                             sizeof (sequenceSize), intType, &sequenceSize });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_PARAMETERS__sampleRate),
                             sizeof (sampleRate), map.map (map.handle, LV2_ATOM__Float), &sampleRate });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        // Every block is exactly 256 frames, so the fixed and power-of-two promises hold too.
        features = { { LV2_URID__map, &map },
                     { LV2_URID__unmap, &unmap },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr },
                     { LV2_BUF_SIZE__fixedBlockLength, nullptr },
                     { LV2_BUF_SIZE__powerOf2BlockLength, nullptr },
                     { LV2_WORKER__schedule, &schedule } };
        for (const auto& f : features)
            list.push_back (&f);
        list.push_back (nullptr);
    }

    bool gives (const char* uri) const
    {
        return std::any_of (features.begin(), features.end(),
                            [uri] (const LV2_Feature& f) { return std::strcmp (f.URI, uri) == 0; });
    }
};

/** An atom port's buffer, aligned as atoms must be. */
struct AtomBuffer
{
    std::vector<std::uint64_t> words = std::vector<std::uint64_t> (atomCapacity / sizeof (std::uint64_t));
    LV2_Atom* atom() { return reinterpret_cast<LV2_Atom*> (words.data()); }
};

/** One plug-in's ports joined to buffers: audio inputs take the input, controls sit at their defaults. */
struct Ports
{
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls;
    std::vector<AtomBuffer> atomIn, atomOut;
    LV2_URID sequenceType = 0, chunkType = 0, midiType = 0;

    /** Before each block: an empty sequence to read, the whole capacity to write. */
    void resetAtoms()
    {
        for (auto& b : atomIn)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (b.atom());
            seq->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
            seq->body = { 0, 0 };
        }
        for (auto& b : atomOut)
            *b.atom() = { atomCapacity - (std::uint32_t)sizeof (LV2_Atom), chunkType };
    }

    /** Into every input sequence at the block's start: the notes released, then struck again. */
    void strike (int notes)
    {
        for (auto& b : atomIn)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (b.atom());
            auto* at = reinterpret_cast<std::uint8_t*> (seq + 1);
            for (int on = 0; on < 2; ++on)
                for (int n = 0; n < notes; ++n)
                {
                    auto* event = reinterpret_cast<LV2_Atom_Event*> (at);
                    event->time.frames = 0;
                    event->body = { 3, midiType };
                    auto* bytes = reinterpret_cast<std::uint8_t*> (event + 1);
                    bytes[0] = on == 1 ? LV2_MIDI_MSG_NOTE_ON : LV2_MIDI_MSG_NOTE_OFF;
                    bytes[1] = (std::uint8_t)nq::bench::StruckNotes::key (n);
                    bytes[2] = on == 1 ? (std::uint8_t)nq::bench::StruckNotes::velocity : 0;
                    const std::uint32_t size = (std::uint32_t)sizeof (LV2_Atom_Event) + 8u;
                    at += size;
                    seq->atom.size += size;
                }
        }
    }
};

struct Nodes
{
    LilvNode *audio, *control, *atom, *input, *output, *optional;

    explicit Nodes (LilvWorld* world)
        : audio (lilv_new_uri (world, LV2_CORE__AudioPort)), control (lilv_new_uri (world, LV2_CORE__ControlPort)),
          atom (lilv_new_uri (world, LV2_ATOM__AtomPort)), input (lilv_new_uri (world, LV2_CORE__InputPort)),
          output (lilv_new_uri (world, LV2_CORE__OutputPort)),
          optional (lilv_new_uri (world, LV2_CORE__connectionOptional))
    {
    }
    ~Nodes()
    {
        for (auto* n : { audio, control, atom, input, output, optional })
            lilv_node_free (n);
    }
    Nodes (const Nodes&) = delete;
    Nodes& operator= (const Nodes&) = delete;
};

/** Joins every port of the instance to a buffer; an error names a port this host cannot serve. */
std::optional<std::string> connect (const LilvPlugin* plugin, LilvInstance* instance, const Nodes& nodes, Ports& ports)
{
    const auto count = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (count), maximum (count), defaults (count);
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
    // Reserved in full first: the plug-in keeps the addresses it is given.
    ports.controls.assign (count, 0.0f);
    ports.audioIn.reserve (count);
    ports.audioOut.reserve (count);
    ports.atomIn.reserve (count);
    ports.atomOut.reserve (count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool in = lilv_port_is_a (plugin, port, nodes.input);
        void* where = nullptr;
        if (lilv_port_is_a (plugin, port, nodes.audio))
        {
            auto& buffers = in ? ports.audioIn : ports.audioOut;
            where = buffers.emplace_back ((std::size_t)block, 0.0f).data();
        }
        else if (lilv_port_is_a (plugin, port, nodes.control))
        {
            const float value = std::isfinite (defaults[i])  ? defaults[i]
                                : std::isfinite (minimum[i]) ? minimum[i]
                                                             : 0.0f;
            ports.controls[i] = value;
            where = &ports.controls[i];
        }
        else if (lilv_port_is_a (plugin, port, nodes.atom))
            where = (in ? ports.atomIn : ports.atomOut).emplace_back().atom();
        else if (!lilv_port_has_property (plugin, port, nodes.optional))
            return "port " + std::to_string (i) + " (" + lilv_node_as_string (lilv_port_get_symbol (plugin, port)) +
                   ") is of a kind this bench does not play";
        lilv_instance_connect_port (instance, i, where);
    }
    return std::nullopt;
}

/** One render through a fresh instance: a second of warm-up, so that what the plug-in prepares through its
    worker is in place, then the timed 10 s. */
std::optional<Figure> render (const LilvPlugin* plugin, HostFeatures& host, const Nodes& nodes,
                              const std::vector<float>& input, int notes, std::string& error)
{
    std::unique_ptr<LilvInstance, decltype (&lilv_instance_free)> instance (
        lilv_plugin_instantiate (plugin, rate, host.list.data()), &lilv_instance_free);
    if (!instance)
    {
        error = "could not be instantiated";
        return std::nullopt;
    }
    Ports ports;
    ports.sequenceType = host.map.map (host.map.handle, LV2_ATOM__Sequence);
    ports.chunkType = host.map.map (host.map.handle, LV2_ATOM__Chunk);
    ports.midiType = host.map.map (host.map.handle, LV2_MIDI__MidiEvent);
    if (auto failure = connect (plugin, instance.get(), nodes, ports))
    {
        error = *failure;
        return std::nullopt;
    }
    auto& worker = host.worker;
    worker.jobs.clear();
    worker.answers.clear();
    worker.plugin = lilv_instance_get_handle (instance.get());
    worker.interface = static_cast<const LV2_Worker_Interface*> (
        lilv_instance_get_extension_data (instance.get(), LV2_WORKER__interface));
    lilv_instance_activate (instance.get());

    // One block from the input at this position, the worker's jobs after it; returns their CPU seconds.
    const auto play = [&] (std::size_t position)
    {
        for (auto& b : ports.audioIn)
            std::copy_n (input.data() + position, block, b.data());
        ports.resetAtoms();
        if (notes > 0 && nq::bench::StruckNotes::strikesAt (position, rate, block))
            ports.strike (notes);
        lilv_instance_run (instance.get(), (std::uint32_t)block);
        const double jobSeconds = worker.runJobs();
        worker.deliverAnswers();
        return jobSeconds;
    };
    for (std::size_t position = 0; position + (std::size_t)block <= (std::size_t) (rate * warmUpSeconds);
         position += (std::size_t)block)
        play (position);

    double jobSeconds = 0.0;
    const long jobsBefore = worker.jobsDone;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = nq::bench::threadSeconds();
    for (std::size_t position = 0; position + (std::size_t)block <= input.size(); position += (std::size_t)block)
        jobSeconds += play (position);
    const double cpu = nq::bench::threadSeconds() - cpuStart - jobSeconds;
    const double wall =
        std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count() - jobSeconds;
    worker.timedJobs += worker.jobsDone - jobsBefore;
    lilv_instance_deactivate (instance.get());
    worker.interface = nullptr;
    return Figure { seconds / cpu, seconds / wall };
}

/** The plug-in's figure over the runs, or why it cannot be played here. */
std::optional<Figure> measure (LilvWorld* world, const char* uri, HostFeatures& host, const Nodes& nodes,
                               const std::vector<float>& input, int runs, int notes, std::string& name,
                               std::string& error)
{
    auto* uriNode = lilv_new_uri (world, uri);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        error = "not installed";
        return std::nullopt;
    }
    auto* pluginName = lilv_plugin_get_name (plugin);
    name = lilv_node_as_string (pluginName);
    lilv_node_free (pluginName);
    auto* required = lilv_plugin_get_required_features (plugin);
    LILV_FOREACH (nodes, i, required)
    {
        const char* feature = lilv_node_as_uri (lilv_nodes_get (required, i));
        if (!host.gives (feature))
            error = std::string ("requires ") + feature + ", which this bench does not give";
    }
    lilv_nodes_free (required);
    if (!error.empty())
        return std::nullopt;

    std::vector<Figure> figures;
    host.worker.timedJobs = 0;
    for (int r = 0; r < runs; ++r)
    {
        const auto f = render (plugin, host, nodes, input, notes, error);
        if (!f)
            return std::nullopt;
        figures.push_back (*f);
    }
    return nq::bench::medianOf (figures);
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 3, notes = 0;
    std::vector<const char*> uris;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--notes") == 0 && i + 1 < argc)
            notes = std::clamp (std::atoi (argv[++i]), 0, 64);
        else
            uris.push_back (argv[i]);
    }
    if (uris.empty())
    {
        std::fprintf (stderr, "usage: nq_lv2_peer_bench [--runs N] [--notes N] URI...\n");
        return 2;
    }
    // The plug-ins' own messages go to standard error, so that standard output carries the figures alone.
    std::fflush (stdout);
    const int figuresFd = dup (STDOUT_FILENO);
    FILE* const out = figuresFd >= 0 ? fdopen (figuresFd, "w") : nullptr;
    if (out == nullptr || dup2 (STDERR_FILENO, STDOUT_FILENO) < 0)
    {
        std::perror ("nq_lv2_peer_bench: standard output");
        return 2;
    }
    // As a DAW's audio thread runs: denormals flushed to zero (Brasko flushes them itself).
    _mm_setcsr (_mm_getcsr() | 0x8040);

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), &lilv_world_free);
    lilv_world_load_all (world.get());
    HostFeatures host;
    const Nodes nodes (world.get());
    const auto input = nq::bench::guitarLike (rate, seconds);
    int failures = 0;
    for (const char* uri : uris)
    {
        std::string name, error;
        if (const auto f = measure (world.get(), uri, host, nodes, input, runs, notes, name, error))
        {
            std::fprintf (out, "%s: %.1f x real time (thread CPU), %.1f x (wall)", name.c_str(), f->cpu, f->wall);
            if (host.worker.timedJobs > 0)
                std::fprintf (out, " (%ld worker jobs while timed, their time left out)", host.worker.timedJobs);
            std::fprintf (out, "\n");
        }
        else
        {
            std::fprintf (out, "%s: %s\n", uri, error.c_str());
            ++failures;
        }
        std::fflush (out);
    }
    std::fclose (out);
    return failures == 0 ? 0 : 1;
}
