#pragma once

#include "nq/te/model/AudioFile.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace nq::te
{
class Edit;
class EngineBase;

/** A waveform overview of an audio file for drawing, built in the background.

    Overviews live in the engine's thumbnail cache, keyed by the file's path, size and
    modification time: while one is cached, a new thumbnail of the file draws at once and
    reads nothing. Otherwise the file is opened and read on the cache's thread, and the
    component is repainted on the message thread as the overview fills (through a safe
    pointer: the component may go first). Deleting a thumbnail while it loads is safe.
    Create, use and delete on the message thread, before the engine goes. */
class SmartThumbnail : private juce::ChangeListener
{
public:
    /** `edit` may be null (a file outside any edit). */
    SmartThumbnail (EngineBase&, const AudioFile&, juce::Component&, Edit*);
    ~SmartThumbnail() override;

    const AudioFile& getAudioFile() const noexcept { return file; }
    Edit* getEdit() const noexcept { return edit; }

    /** Seconds; 0 until the overview has loaded (and for a file that cannot be read). */
    double getTotalLength() const;
    bool isFullyLoaded() const;
    int getNumChannels() const;

    /** Draws every channel, one above the other, for source time start..end; vertical zoom 1 fills the height at full
        scale. */
    void drawChannels (juce::Graphics&, juce::Rectangle<int> area, double startTime, double endTime,
                       float verticalZoom);

private:
    class Opener;

    EngineBase& engine;
    AudioFile file;
    juce::Component::SafePointer<juce::Component> component;
    Edit* edit;
    juce::AudioThumbnail thumbnail;
    std::unique_ptr<Opener> opener;

    void readerOpened (std::unique_ptr<juce::AudioFormatReader>, juce::int64 hash);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SmartThumbnail)
    JUCE_DECLARE_NON_COPYABLE (SmartThumbnail)
};
} // namespace nq::te
