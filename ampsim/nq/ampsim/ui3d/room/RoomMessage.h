#pragma once

#include <juce_core/juce_core.h>

namespace nq::ampsim::ui3d
{
/** The one message the room's overlay shows: a new one replaces the last and stays 5000 ms of
    timer intervals. Message thread only. */
class RoomMessage
{
public:
    void show (const juce::String& newText)
    {
        text = newText;
        active = 30;
        millisLeft = 5000;
    }
    /** Counts down the time the message still stays; true when it has just gone. */
    bool elapse (int millis)
    {
        millisLeft -= millis;
        if (active <= 0 || millisLeft > 0)
            return false;
        active = 0;
        text.clear();
        return true;
    }
    const juce::String& getText() const noexcept { return text; }
    /** 30 while a message is up, else 0. */
    int getActive() const noexcept { return active; }

private:
    juce::String text;
    int active = 0;
    int millisLeft = 0;
};
} // namespace nq::ampsim::ui3d
