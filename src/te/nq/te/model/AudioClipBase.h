#pragma once

#include "nq/te/model/AudioFile.h"
#include "nq/te/model/Clip.h"
#include "nq/te/model/LoopInfo.h"
#include "nq/te/model/SourceFileReference.h"
#include "nq/te/model/TimeStretchMode.h"
#include "nq/te/model/WarpTimeManager.h"

namespace nq::te
{
/** A clip that plays audio: its source file, fades, gain, speed, pitch, direction,
    tempo following, stretch mode, loop information and warp markers. */
class AudioClipBase : public Clip
{
public:
    AudioClipBase (Edit&, const juce::ValueTree&, ClipTrack*);
    ~AudioClipBase() override;

    SourceFileReference& getSourceFileReference() noexcept { return sourceFile; }
    /** The file the clip plays. */
    juce::File getOriginalFile() const { return sourceFile.getFile(); }
    AudioFile getAudioFile() const;
    AudioFileInfo getWaveInfo() const { return getAudioFile().getInfo(); }

    double getFadeIn() const;
    double getFadeOut() const;
    void setFadeIn (double seconds);
    void setFadeOut (double seconds);

    float getGainDB() const;
    void setGainDB (float dB);

    /** Playback speed: 2 plays the source twice as fast. */
    double getSpeedRatio() const;
    void setSpeedRatio (double);

    /** Pitch change in semitones. */
    float getPitchChange() const;
    void setPitchChange (float semitones);

    bool getIsReversed() const;
    void setIsReversed (bool);

    /** The clip follows the edit's tempo. */
    bool getAutoTempo() const;
    void setAutoTempo (bool);

    bool getWarpTime() const;
    void setWarpTime (bool);

    bool getAutoCrossfade() const;
    void setAutoCrossfade (bool);

    TimeStretcher::Mode getTimeStretchMode() const;
    void setTimeStretchMode (TimeStretcher::Mode);

    LoopInfo getLoopInfo() const;
    void setLoopInfo (const LoopInfo&);

    WarpTimeManager& getWarpTimeManager() noexcept { return warpTimeManager; }
    const WarpTimeManager& getWarpTimeManager() const noexcept { return warpTimeManager; }

private:
    SourceFileReference sourceFile;
    WarpTimeManager warpTimeManager;
};
} // namespace nq::te
