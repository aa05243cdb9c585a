#pragma once

#include "nq/services/project/EditTreeService.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"
#include "nq/te/model/LevelMeasurer.h"
#include "nq/te/model/Plugin.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>

namespace nq::te
{
class AudioTrack;
class ExternalPlugin;
} // namespace nq::te

namespace nq::services
{
/** What a MixerService tells its listeners. */
class MixerServiceListener
{
public:
    virtual ~MixerServiceListener() = default;
    /** A level or pan changed; several changes in one message-loop turn give one call. */
    virtual void mixerChanged() = 0;
};

/** Fader level, pan, trim, phase and peak meters of the open project's tracks and master.
    Level and pan live on each track's volume plug-in, trim and phase on the built-in trim
    plug-in that is inserted the first time the user sets one of them. Message thread only. */
class MixerService : public EditTreeService<MixerServiceListener>
{
public:
    enum class MixParameter
    {
        Volume = 0,
        Pan = 1
    };

    /** Peak levels in dB since the previous read; -100 for silence or no meter. */
    struct Levels
    {
        float left = -100.0f, right = -100.0f;
    };

    explicit MixerService (ProjectService& projectService);
    ~MixerService() override;

    MixerService (const MixerService&) = delete;
    MixerService& operator= (const MixerService&) = delete;

    float getVolumeDb (te::AudioTrack&) const;
    void setVolumeDb (te::AudioTrack&, float dB);
    float getPan (te::AudioTrack&) const;
    /** Held to -1..1. */
    void setPan (te::AudioTrack&, float pan);
    /** Opens an undo step of the given (translated) name. The level and pan setters open none, so
        a view that wants a drag to undo on its own opens one as the drag starts. */
    void beginChange (const juce::String& stepName);
    /** Marks the start and end of a fader or pan drag for automation recording. */
    void beginGesture (te::AudioTrack&, MixParameter);
    void endGesture (te::AudioTrack&, MixParameter);

    float getMasterVolumeDb() const;
    void setMasterVolumeDb (float dB);

    te::ExternalPlugin* findTrim (te::AudioTrack&) const;
    /** The track's trim plug-in, inserted after its last instrument when it has none. */
    core::Result<te::ExternalPlugin*> ensureTrim (te::AudioTrack&);
    float getTrimDb (te::AudioTrack&) const;
    bool isPhaseInverted (te::AudioTrack&) const;
    /** Held to -24..+24 dB. */
    core::Result<void> setTrimDb (te::AudioTrack&, float dB);
    core::Result<void> setPhaseInverted (te::AudioTrack&, bool inverted);

    /** The peaks since the previous read of this track (by any caller). Allocates nothing once
        the track has been read before. */
    Levels getLevels (te::AudioTrack&);
    Levels getMasterLevels();

private:
    /** One registered reader of a measurer. It holds the plug-in that owns the measurer, so the
        measurer outlives the registration even when the track goes. */
    class MeterClient
    {
    public:
        MeterClient (te::Plugin::Ptr owner, te::LevelMeasurer&);
        ~MeterClient();
        MeterClient (const MeterClient&) = delete;
        MeterClient& operator= (const MeterClient&) = delete;

        te::Plugin::Ptr owner;
        te::LevelMeasurer& measurer;
        te::LevelMeasurer::Client client;
    };

    // Keyed by the track's item id (the master by the invalid id), so a read builds no key text.
    MeterClient* meterClientFor (std::uint64_t key, te::Plugin* meterPlugin);
    static Levels readLevels (MeterClient&);

    void projectChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    std::map<std::uint64_t, std::unique_ptr<MeterClient>> meterClients;
};
} // namespace nq::services
