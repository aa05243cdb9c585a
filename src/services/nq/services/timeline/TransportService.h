#pragma once

#include "nq/services/ServiceListeners.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace nq::te
{
class TransportControl;
}

namespace nq::services
{
/** Plays, stops and records the open project: punch recording with pre-roll and post-roll
    (kept in the edit's "NQTRANSPORT" node), count-in and retrospective capture, with one
    change notification for all of it. Without a project the commands do nothing and the
    queries answer 0 or false. Message thread only. */
class TransportService
    : private ProjectService::Listener
    , private juce::ChangeListener
    , private juce::Timer
{
public:
    /** Bars counted in before recording. */
    enum class CountIn : int
    {
        none = 0,
        oneBar = 1,
        twoBars = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void transportStateChanged() = 0;
    };

    explicit TransportService (ProjectService& projectToUse);
    ~TransportService() override;

    TransportService (const TransportService&) = delete;
    TransportService& operator= (const TransportService&) = delete;

    void play();
    void stop();
    void togglePlay();
    /** With punch on and the transport stopped: starts at the punch range minus the pre-roll
        and stops the post-roll after its end. */
    void record();
    bool isPlaying() const;
    bool isRecording() const;
    double getPositionSeconds() const;
    void setPositionSeconds (double seconds);
    void returnToStart();
    double getRecordStartSeconds() const { return recordStartSeconds; }

    bool isPunchEnabled() const;
    /** Switching punch on turns looping off. */
    void setPunchEnabled (bool);
    double getPreRollSeconds() const;
    void setPreRollSeconds (double seconds);
    double getPostRollSeconds() const;
    void setPostRollSeconds (double seconds);
    CountIn getCountIn() const;
    void setCountIn (CountIn);
    static juce::String getCountInName (CountIn);

    float getDspLoad() const;
    /** Turns what the armed inputs heard into clips; gives the number of new clips. */
    core::Result<int> captureRetrospective();

    void addListener (Listener&);
    void removeListener (Listener&);

private:
    void projectChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void notifyListeners();
    double getRollSetting (const juce::Identifier&) const;
    void setRollSetting (const juce::Identifier&, double seconds, const juce::String& undoName);
    void detach();

    ProjectService& project;
    te::TransportControl* transport = nullptr;
    bool watchingPostRoll = false;
    double postRollStopSeconds = 0.0;
    double recordStartSeconds = 0.0;
    ServiceListeners<Listener> listeners { &Listener::transportStateChanged };
};
} // namespace nq::services
