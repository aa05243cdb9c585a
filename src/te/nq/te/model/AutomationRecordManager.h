#pragma once

#include "nq/te/model/AutomationCurve.h"
#include "nq/te/model/AutomationMode.h"
#include "nq/te/core/TimeRange.h"
#include "nq/te/model/Plugin.h"

#include <atomic>
#include <vector>

namespace nq::te
{
class AutomatableParameter;
class Edit;
class Track;

/** The edit's automation switches (reading plays curves, writing records control moves)
    and the automation pass in progress. A pass gathers the moves in memory while playing;
    when playback stops it replaces the written ranges of each curve, all in one undoable
    transaction. Each written range ends by returning, within 50 ms, to the curve as it was.
    On a curve that was empty, Touch returns to the value the control had when it was touched
    (at its release, also while playing) and the other modes keep the last written value. A loop wrap ends the ranges at
    the loop's end and goes on writing from its start, so a later turn overwrites an earlier one.
    Message thread only, apart from the reading flag. */
class AutomationRecordManager
{
public:
    explicit AutomationRecordManager (Edit&);
    ~AutomationRecordManager();

    Edit& edit;

    bool isReadingAutomation() const noexcept { return reading.load(); }
    void setReadingAutomation (bool);
    bool isWritingAutomation() const noexcept { return writing; }
    /** Switching writing off while playing keeps what the pass has written so far. */
    void setWritingAutomation (bool);

    /** The reading switch as the audio thread reads it. */
    const std::atomic<bool>& getReadingFlag() const noexcept { return reading; }

    struct Listener
    {
        virtual ~Listener() = default;
        /** Reading or writing was switched. */
        virtual void automationModeChanged() = 0;
    };
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Is a pass recording this parameter now? */
    bool isWriting (const AutomatableParameter&) const;

    //==============================================================================
    /** Called by the transport. */
    void playStarted();
    void playStopping();

    /** Called by the parameters. */
    void parameterChanged (AutomatableParameter&, float value);
    void gestureBegan (AutomatableParameter&);
    void gestureEnded (AutomatableParameter&);

    /** Time a glide back to the old curve takes after a written range. */
    static constexpr double touchReturnSeconds = 0.05;

private:
    struct Range
    {
        Plugin::Ptr plugin; // keeps the parameter alive if its plug-in is removed meanwhile
        AutomatableParameter* param = nullptr;
        AutomationMode mode = AutomationMode::read;
        double start = 0.0, end = 0.0;
        bool open = true;
        float valueBefore = 0.0f; // what played when the range opened, for Touch to return to
        juce::uint32 loopWraps = 0; // the play head's wrap count when the range started
        std::vector<AutomationCurvePoint> points;
    };

    std::atomic<bool> reading { true };
    bool writing = false, playing = false;
    std::vector<Range> ranges;
    juce::ListenerList<Listener> listeners;

    // The play head, read from the edit's transport.
    double now() const;
    juce::uint32 loopWrapsNow() const;
    TimeRange loopRangeNow() const;
    bool passRunning() const { return writing && playing; }
    AutomationMode modeOf (const AutomatableParameter&) const;
    Range* openRangeOf (const AutomatableParameter&);
    void openRange (AutomatableParameter&, AutomationMode);
    void closeRange (Range&, double time);
    void closeAll();
    void followLoopWrap();
    void commit();
    void apply (Range&);

    JUCE_DECLARE_NON_COPYABLE (AutomationRecordManager)
};
} // namespace nq::te
