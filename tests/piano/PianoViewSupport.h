/*
 * Lets tests work a piano and its editor without a host or a window. PreparedPiano owns a
 * processor set up as stereo output, its parameters are set and read in plain units, and blocks
 * are run by hand. GestureLog and KeyLog sign up as listeners when built and sign off when
 * destroyed, so the processor or keyboard state they refer to must outlive them. Mouse calls a
 * component's handlers directly, and the free render function paints a component into an image for
 * looking at pixels.
 */
#pragma once

#include "nq/piano/PianoProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::piano::test
{
/** A piano prepared at 48 kHz, as a host would have it before it opens the editor. */
struct PreparedPiano
{
    PreparedPiano()
    {
        // No inputs, two outputs. This call is what makes getSampleRate and getBlockSize answer
        // with these values, as prepareToPlay does not store them itself.
        processor.setPlayConfigDetails (0, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    void set (const char* id, float plain)
    {
        // The id must exist: getParameter gives null for an unknown one and it is used unchecked.
        // The host side takes 0 to 1, hence the conversion from the plain value.
        auto* p = processor.getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float plain (const char* id) { return processor.getParameterState().getRawParameterValue (id)->load(); }

    /** Renders blocks offline, merging the notes played on screen. */
    void render (int blocks)
    {
        // Must have the 512 samples announced in the constructor. The audio is dropped on return.
        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < blocks; ++i)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
    }

    PianoProcessor processor;
};

/** What the host hears of change gestures, per parameter index. */
struct GestureLog : juce::AudioProcessorListener
{
    explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begun.push_back (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ended.push_back (index);
    }

    static int indexOf (juce::AudioProcessor& p, const char* id)
    {
        // Parameters without an id fail the cast and are passed over. The index is the one the
        // gesture callbacks receive, so it can be compared with begun and ended; an unknown id
        // gives -1.
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() == id)
                return ranged->getParameterIndex();
        return -1;
    }

    juce::AudioProcessor& processor;
    std::vector<int> begun, ended;
};

/** Note events played on the processor's keyboard state. */
struct KeyLog : juce::MidiKeyboardState::Listener
{
    struct Event
    {
        bool on;
        int note;
        float velocity;
    };

    explicit KeyLog (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~KeyLog() override { state.removeListener (this); }

    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity) override
    {
        events.push_back ({ true, note, velocity });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float velocity) override
    {
        events.push_back ({ false, note, velocity });
    }

    juce::MidiKeyboardState& state;
    std::vector<Event> events;
};

/** Synthesised left-button mouse events straight into a component. */
struct Mouse
{
    explicit Mouse (juce::Component& c) : component (c) {}

    void press (juce::Point<float> at, int clicks = 1)
    {
        // Stored before the event is built, because event() reads it as the mouse-down position;
        // release() compares against it later.
        down = at;
        component.mouseDown (event (at, false, clicks));
    }
    void drag (juce::Point<float> at) { component.mouseDrag (event (at, true, 1)); }
    // Counts as dragged when it ends elsewhere than the press: down at (10, 10) and up at (14, 10)
    // is a drag, up at (10, 10) is a click, even after drag() calls in between.
    void release (juce::Point<float> at) { component.mouseUp (event (at, at != down, 1)); }
    void click (juce::Point<float> at)
    {
        press (at);
        release (at);
    }
    // Sends the double-click callback alone, without the presses and releases that come before it
    // on a desktop.
    void doubleClick (juce::Point<float> at) { component.mouseDoubleClick (event (at, false, 2)); }

    // Positions are in the component's own coordinates. Press time and event time are equal, so a
    // handler that measures how long the button was held sees zero.
    juce::MouseEvent event (juce::Point<float> at, bool dragged, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, now, down, now, clicks, dragged);
    }

    juce::Component& component;
    juce::Point<float> down;
};

inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    // An opaque ground goes down first, so translucent parts blend with a known colour instead of
    // with transparent pixels.
    g.fillAll (juce::Colour (0xFF1A1B1E));
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace nq::piano::test
