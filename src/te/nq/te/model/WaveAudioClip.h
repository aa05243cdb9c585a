#pragma once

#include "nq/te/model/AudioClipBase.h"

#include <memory>

namespace nq::te
{
class WaveAudioClip;

/** The comps of a clip: takes assembled from parts of other takes. Comps are kept
    as takes marked "isComp"; this layer stores and counts them. */
class WaveCompManager
{
public:
    explicit WaveCompManager (WaveAudioClip&);
    int getNumComps() const;

private:
    WaveAudioClip& clip;
};

/** An audio clip playing a file (node AUDIOCLIP), with takes: its TAKES child holds
    one TAKE per recording (property `source`); the current take is the one the clip's
    own `source` plays. */
class WaveAudioClip : public AudioClipBase
{
public:
    WaveAudioClip (Edit&, const juce::ValueTree&, ClipTrack*);
    ~WaveAudioClip() override;

    ClipType getType() const override { return ClipType::wave; }

    int getNumTakes (bool includeComps) const override;
    int getCurrentTake() const override;
    void setCurrentTake (int) override;
    juce::StringArray getTakeDescriptions() const override;
    juce::Array<Clip*> unpackTakes (bool toNewTracks) override;

    /** Adds a file as the last take; the current take stays. */
    void addTake (const juce::File&);
    /** The file of a take. */
    juce::File getTakeFile (int index) const;
    /** Keeps only the current take; the clip then has no takes left to choose from.
        deleteSourceFiles also deletes the other takes' files, but only those inside the project
        folder that no other clip plays. */
    void deleteAllUnusedTakes (bool deleteSourceFiles);

    WaveCompManager& getCompManager();

private:
    std::unique_ptr<WaveCompManager> compManager;

    juce::ValueTree getTakesState (bool createIfMissing);
    juce::Array<juce::ValueTree> getTakeStates (bool includeComps) const;
    bool isFilePlayedByAnotherClip (const juce::File&) const;
};
} // namespace nq::te
