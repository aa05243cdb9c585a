#include "nq/te/render/SmartThumbnail.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/EngineBase.h"

namespace nq::te
{
namespace
{
constexpr int samplesPerThumbSample = 512;

/** The cache key: a changed file gets a new overview, an unchanged one is never read again. */
juce::int64 hashOf (const juce::File& f)
{
    auto key = f.getFullPathName() + "|" + juce::String (f.getSize()) + "|" +
               juce::String (f.getLastModificationTime().toMilliseconds());
    return key.hashCode64();
}
} // namespace

/** Opens the file on the cache's thread (a header can take long to parse) and hands the
    reader to the message thread. */
class SmartThumbnail::Opener : public juce::TimeSliceClient
{
public:
    Opener (SmartThumbnail& t, juce::int64 h) : owner (&t), engine (t.engine), file (t.file.getFile()), hash (h) {}

    int useTimeSlice() override
    {
        auto reader = engine.getAudioFileFormatManager().createReaderFor (file);
        auto holder = std::make_shared<std::unique_ptr<juce::AudioFormatReader>> (std::move (reader));
        juce::MessageManager::callAsync (
            [target = owner, holder, h = hash]
            {
                // a thumbnail deleted meanwhile is null here
                if (auto* t = target.get())
                    t->readerOpened (std::move (*holder), h);
            });
        return -1; // once
    }

private:
    juce::WeakReference<SmartThumbnail> owner;
    EngineBase& engine;
    juce::File file;
    juce::int64 hash;
};

SmartThumbnail::SmartThumbnail (EngineBase& e, const AudioFile& f, juce::Component& c, Edit* ed)
    : engine (e), file (f), component (&c), edit (ed),
      thumbnail (samplesPerThumbSample, e.getAudioFileFormatManager().readFormatManager(), e.getThumbnailCache())
{
    thumbnail.addChangeListener (this);
    auto hash = hashOf (file.getFile());
    if (engine.getThumbnailCache().loadThumb (thumbnail, hash) && thumbnail.isFullyLoaded())
        return;
    thumbnail.clear();
    if (!file.getFile().existsAsFile())
        return;
    opener = std::make_unique<Opener> (*this, hash);
    engine.getThumbnailCache().getTimeSliceThread().addTimeSliceClient (opener.get());
}

SmartThumbnail::~SmartThumbnail()
{
    // waits while the opener runs; its message finds no thumbnail afterwards
    if (opener != nullptr)
        engine.getThumbnailCache().getTimeSliceThread().removeTimeSliceClient (opener.get());
    thumbnail.removeChangeListener (this);
    masterReference.clear();
}

void SmartThumbnail::readerOpened (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 hash)
{
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
        return;
    // the overview is read on the cache's thread and stored in the cache when complete
    thumbnail.setReader (reader.release(), hash);
    if (component != nullptr)
        component->repaint();
}

double SmartThumbnail::getTotalLength() const { return thumbnail.isFullyLoaded() ? thumbnail.getTotalLength() : 0.0; }

bool SmartThumbnail::isFullyLoaded() const { return thumbnail.isFullyLoaded() && thumbnail.getTotalLength() > 0.0; }

int SmartThumbnail::getNumChannels() const { return thumbnail.getNumChannels(); }

void SmartThumbnail::drawChannels (juce::Graphics& g, juce::Rectangle<int> area, double startTime, double endTime,
                                   float verticalZoom)
{
    if (area.isEmpty() || !(endTime > startTime) || thumbnail.getNumChannels() == 0)
        return;
    thumbnail.drawChannels (g, area, startTime, endTime, verticalZoom);
}

void SmartThumbnail::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (component != nullptr)
        component->repaint();
}
} // namespace nq::te
