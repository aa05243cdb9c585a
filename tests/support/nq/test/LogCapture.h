#pragma once

#include <juce_core/juce_core.h>

namespace nq::test
{
/** Collects what is logged while it lives. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    LogCapture (const LogCapture&) = delete;
    LogCapture& operator= (const LogCapture&) = delete;

    /** Everything logged so far, one message a line; clears it. */
    juce::String take()
    {
        const juce::ScopedLock guard (lock);
        return std::exchange (lines, {});
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock guard (lock);
        lines << message << "\n";
    }

    juce::CriticalSection lock;
    juce::String lines;
};
} // namespace nq::test
