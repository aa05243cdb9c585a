#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace nq::test
{
/** A JACK client of the test's own on the server named by JACK_DEFAULT_SERVER: it listens
    to other clients' ports and keeps each listening port's peak, and it can wire ports
    together. Its process callback only reads and stores atomics. */
class JackProbe
{
public:
    static constexpr int maxPorts = 4;

    explicit JackProbe (int numListeningPorts);
    ~JackProbe();
    JackProbe (const JackProbe&) = delete;
    JackProbe& operator= (const JackProbe&) = delete;

    bool isOpen() const noexcept { return client != nullptr; }

    /** The audio output ports of other clients whose full names contain `part`, in order. */
    juce::StringArray findOutputs (const juce::String& part) const;
    /** The audio input ports of other clients whose full names contain `part`, in order. */
    juce::StringArray findInputs (const juce::String& part) const;

    /** Feeds another client's output port to listening port `index`. */
    bool listenTo (const juce::String& sourcePort, int index);
    bool connect (const juce::String& from, const juce::String& to);
    bool disconnect (const juce::String& from, const juce::String& to);

    /** The highest magnitude heard on a port since the last reset. */
    float getPeak (int index) const noexcept { return peaks[(size_t)index].load(); }
    void resetPeaks() noexcept;

private:
    static int processCallback (unsigned int frames, void* self);
    juce::StringArray find (const juce::String& part, unsigned long flags) const;

    void* client = nullptr;
    int numPorts = 0;
    std::array<void*, maxPorts> ports {};
    std::array<std::atomic<float>, maxPorts> peaks {};
};
} // namespace nq::test
