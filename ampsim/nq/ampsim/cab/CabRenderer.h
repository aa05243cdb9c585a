#pragma once

#include "nq/ampsim/cab/CabModule.h"

namespace nq::ampsim
{
/** The cabinet's background thread: renders the newest request only. */
class CabModule::Renderer final : public juce::Thread
{
public:
    explicit Renderer (CabModule& module) : juce::Thread ("Brasko cab renderer"), owner (module) {}
    ~Renderer() override { stopThread (10000); }

    /** Replaces the pending request and wakes the thread; any thread. */
    void post (const Request& request, int generation);
    void setGate (std::function<void (int)> function);
    void run() override;

private:
    CabModule& owner;
    juce::CriticalSection lock; // guards the four below, held only for the copy
    Request pending;
    int pendingGeneration = 0;
    bool hasWork = false;
    std::function<void (int)> gate;
};
} // namespace nq::ampsim
