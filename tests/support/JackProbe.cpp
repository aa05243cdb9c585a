// A listening JACK client for real-time tests.
#include "nq/test/JackProbe.h"

#include <jack/jack.h>

#include <cerrno>
#include <cmath>

namespace nq::test
{
namespace
{
jack_client_t* asClient (void* c) { return static_cast<jack_client_t*> (c); }
} // namespace

// The client is stored only after every step has worked, so a probe that failed on the way finds
// no ports and makes no connections.
JackProbe::JackProbe (int numListeningPorts) : numPorts (juce::jlimit (0, maxPorts, numListeningPorts))
{
    // Counts through the whole program, so that probes living at the same time ask for different
    // names.
    static std::atomic<int> count { 0 };
    const auto name = "nqprobe" + juce::String (++count);
    // Without a running server this fails instead of starting one.
    auto* c = jack_client_open (name.toRawUTF8(), JackNoStartServer, nullptr);
    if (c == nullptr)
        return;
    for (int i = 0; i < numPorts; ++i)
    {
        ports[(size_t)i] = jack_port_register (c, ("in_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsInput, 0);
        if (ports[(size_t)i] == nullptr)
        {
            jack_client_close (c);
            return;
        }
    }
    // Set before activation, as JACK may call it at once from its own thread; the ports it reads
    // are registered by then.
    jack_set_process_callback (c, &JackProbe::processCallback, this);
    if (jack_activate (c) != 0)
    {
        jack_client_close (c);
        return;
    }
    client = c;
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        // Ends the callbacks before the client goes, as they use this object.
        jack_deactivate (asClient (client));
        jack_client_close (asClient (client));
    }
}

// Runs on JACK's real-time thread, so it takes no lock and allocates nothing.
int JackProbe::processCallback (unsigned int frames, void* self)
{
    auto& probe = *static_cast<JackProbe*> (self);
    for (int i = 0; i < probe.numPorts; ++i)
    {
        auto* data = static_cast<const float*> (
            jack_port_get_buffer (static_cast<jack_port_t*> (probe.ports[(size_t)i]), frames));
        // Starts from the stored peak, so the largest level is kept over all cycles until
        // resetPeaks: 0.2 and then -0.5 leave 0.5.
        float peak = probe.peaks[(size_t)i].load (std::memory_order_relaxed);
        for (unsigned int n = 0; n < frames; ++n)
            peak = std::max (peak, std::abs (data[n]));
        probe.peaks[(size_t)i].store (peak, std::memory_order_relaxed);
    }
    return 0;
}

juce::StringArray JackProbe::find (const juce::String& part, unsigned long flags) const
{
    juce::StringArray out;
    if (client == nullptr)
        return out;
    // JACK may have changed the name asked for, so it is read back. The colon keeps "nqprobe1"
    // from matching the ports of "nqprobe10".
    const juce::String own = juce::String (jack_get_client_name (asClient (client))) + ":";
    if (auto** names = jack_get_ports (asClient (client), nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (auto** n = names; *n != nullptr; ++n)
        {
            const juce::String full (*n);
            if (full.contains (part) && !full.startsWith (own))
                out.add (full);
        }
        // JACK allocated the list, so JACK's own function frees it; the names were copied above.
        jack_free (names);
    }
    return out;
}

juce::StringArray JackProbe::findOutputs (const juce::String& part) const { return find (part, JackPortIsOutput); }
juce::StringArray JackProbe::findInputs (const juce::String& part) const { return find (part, JackPortIsInput); }

bool JackProbe::listenTo (const juce::String& sourcePort, int index)
{
    if (client == nullptr || index < 0 || index >= numPorts)
        return false;
    return connect (sourcePort, jack_port_name (static_cast<jack_port_t*> (ports[(size_t)index])));
}

bool JackProbe::connect (const juce::String& from, const juce::String& to)
{
    if (client == nullptr)
        return false;
    const int result = jack_connect (asClient (client), from.toRawUTF8(), to.toRawUTF8());
    // Ports that are already connected count as success, so connecting twice does no harm.
    return result == 0 || result == EEXIST;
}

bool JackProbe::disconnect (const juce::String& from, const juce::String& to)
{
    return client != nullptr && jack_disconnect (asClient (client), from.toRawUTF8(), to.toRawUTF8()) == 0;
}

void JackProbe::resetPeaks() noexcept
{
    for (auto& p : peaks)
        p.store (0.0f);
}
} // namespace nq::test
