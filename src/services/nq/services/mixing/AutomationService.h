#pragma once

#include "nq/services/project/EditTreeWatch.h"
#include "nq/services/ServiceListeners.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"
#include "nq/te/model/AutomationRecordManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <optional>

namespace nq::te
{
class AudioTrack;
class AutomatableParameter;
} // namespace nq::te

namespace nq::services
{
/** An automatable parameter as the views show it. */
struct AutomationParameterInfo
{
    juce::String id; // owner item id, "/", the parameter's own id
    juce::String name;
    juce::String ownerName; // the plug-in's name; empty for the track's fader and pan
    float minimum = 0.0f, maximum = 1.0f;
    float value = 0.0f;
    bool hasAutomation = false;
};

struct AutomationPoint
{
    double seconds = 0.0;
    float value = 0.0f;
    float curve = 0.0f; // shape of the segment from this point
};

/** The same numbers as the engine's automation modes. */
enum class AutomationMode
{
    Read = 0,
    Touch = 1,
    Latch = 2,
    Write = 3
};

/** Automation of the open project: each track's automatable parameters (fader and pan first),
    their curve points, each track's automation mode, the edit's read and write switches and
    the lanes shown under each track. Parameters are named by their owner's id, "/" and their
    own id. Message thread only. */
class AutomationService
    : private ProjectService::Listener
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
    , private te::AutomationRecordManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Curves, modes, switches or lanes changed; once per message-loop turn. */
        virtual void automationChanged() = 0;
    };

    explicit AutomationService (ProjectService& projectService);
    ~AutomationService() override;

    AutomationService (const AutomationService&) = delete;
    AutomationService& operator= (const AutomationService&) = delete;

    static juce::String idFor (const te::AutomatableParameter&);
    static AutomationParameterInfo infoFor (const te::AutomatableParameter&);

    juce::Array<AutomationParameterInfo> getParameters (te::AudioTrack&) const;
    te::AutomatableParameter* findParameter (te::AudioTrack&, const juce::String& id) const;
    std::optional<AutomationParameterInfo> getParameter (te::AudioTrack&, const juce::String& id) const;
    double secondsFor (const te::AutomatableParameter&, int pointIndex) const;
    juce::Array<AutomationPoint> getPoints (te::AudioTrack&, const juce::String& id) const;
    float getValueAt (te::AudioTrack&, const juce::String& id, double seconds) const;
    juce::String getValueText (te::AudioTrack&, const juce::String& id, float value) const;

    /** Returns the new point's index. */
    core::Result<int> addPoint (te::AudioTrack&, const juce::String& id, double seconds, float value);
    /** Opens no undo step: the caller opens one with beginChange before a drag. Returns the new index. */
    core::Result<int> movePoint (te::AudioTrack&, const juce::String& id, int index, double seconds, float value);
    core::Result<void> removePoint (te::AudioTrack&, const juce::String& id, int index);
    core::Result<void> clearPoints (te::AudioTrack&, const juce::String& id);
    /** Opens an undo step with this (already translated) name. */
    void beginChange (const juce::String& name);

    AutomationMode getMode (te::AudioTrack&) const;
    void setMode (te::AudioTrack&, AutomationMode);
    static juce::String getModeName (AutomationMode);

    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    void setReadEnabled (bool);
    void setWriteEnabled (bool);

    int getNumLanes (te::AudioTrack&) const;
    void addLane (te::AudioTrack&, const juce::String& id);
    void removeLane (te::AudioTrack&, int index);
    void setLaneParameter (te::AudioTrack&, int index, const juce::String& id);
    std::optional<AutomationParameterInfo> getLaneParameter (te::AudioTrack&, int index) const;
    static juce::StringArray readLanes (const te::AudioTrack&);
    void writeLanes (te::AudioTrack&, const juce::StringArray& lanes);

    void addListener (Listener& listener) { listeners.add (listener); }
    void removeListener (Listener& listener) { listeners.remove (listener); }

    static bool isAutomationTree (const juce::ValueTree&);

private:
    core::Result<te::AutomatableParameter*> parameterForEdit (te::AudioTrack&, const juce::String& id) const;

    void projectChanged() override;
    void handleAsyncUpdate() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void automationModeChanged() override;

    ProjectService& project;
    EditTreeWatch editTree { *this };
    te::AutomationRecordManager* recordManager = nullptr;
    ServiceListeners<Listener> listeners { &Listener::automationChanged };
};
} // namespace nq::services
