#pragma once

#include "nq/services/project/ProjectService.h"
#include "nq/services/project/ProjectSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace nq::services
{
/** The per-project settings inside the edit (sample rate, recording format, record modes,
    timecode, time display, automatic crossfades). Writes the crossfade switch onto every
    audio clip, also onto clips added later, and checks and switches the audio device's rate.
    Message thread only. */
class ProjectSettingsService
    : public ProjectService::Listener
    , private juce::ValueTree::Listener
{
public:
    ProjectSettingsService (engine::EngineContext& engineContext, ProjectService& projectService);
    ~ProjectSettingsService() override;

    ProjectSettingsService (const ProjectSettingsService&) = delete;
    ProjectSettingsService& operator= (const ProjectSettingsService&) = delete;

    /** The stored settings; defaults without a project or node, odd values clamped. */
    ProjectSettings getSettings() const;
    /** The defaults, with the running device's rate when there is one. */
    ProjectSettings defaultSettings() const;
    /** Checks, then stores all settings in one undo step and applies them. */
    core::Result<void> setSettings (const ProjectSettings& settings);

    /** 16, 24, 32 for WAV; 16, 24 for the others. */
    static juce::Array<int> getBitDepths (RecordFormat format);
    /** "WAV", "FLAC" or "AIFF". */
    static juce::String getFormatName (RecordFormat format);

    /** 0 when no device runs. */
    double getDeviceSampleRate() const;
    juce::Array<double> getAvailableSampleRates() const;
    bool canDeviceRunAt (double rate) const;
    /** True without a device, or when its rate is within 0.5 Hz of the project's. */
    bool deviceMatchesProject() const;
    core::Result<void> setDeviceSampleRate (double rate);

    /** Writes `autoCrossfade` on every audio clip of the edit, without undo. */
    void applyAutoCrossfades (bool enabled);

    void projectChanged() override;

private:
    /** Record format, bit depth and merge modes onto the engine's wave and MIDI inputs. */
    void applyRecordingSettings (const ProjectSettings& settings);
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    engine::EngineContext& engineContext;
    ProjectService& project;
    juce::ValueTree editState;
};
} // namespace nq::services
