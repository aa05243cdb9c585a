/*
 * Answers questions about an audio file by opening a reader and copying its header into a plain
 * struct. Results go through one process-wide cache, so repeated questions about an unchanged file
 * normally open no reader. isValid and the length, rate and channel helpers build on getInfo,
 * while getReadProblem bypasses the cache and opens the file on each call.
 */
#include "nq/te/model/AudioFile.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/EngineBase.h"

#include "nq/audioread/BoundedSampleReader.h"

#include <map>
#include <mutex>

namespace nq::te
{
namespace
{
/** Headers already read, by path; an entry counts only while the file's time and size are unchanged.
    Views ask for the header of every clip on every refresh, and opening a reader is slow. */
class InfoCache
{
public:
    bool find (const juce::File& f, juce::Time modified, juce::int64 size, AudioFileInfo& info)
    {
        std::scoped_lock lock (mutex);
        auto it = entries.find (f.getFullPathName());
        if (it == entries.end() || it->second.modified != modified || it->second.size != size)
            return false;
        info = it->second.info;
        return true;
    }

    void store (const juce::File& f, juce::Time modified, juce::int64 size, const AudioFileInfo& info)
    {
        std::scoped_lock lock (mutex);
        // A full cache is emptied whole instead of dropping single entries; this bounds its size,
        // and headers are read again when next asked for.
        if (entries.size() >= maxEntries)
            entries.clear();
        entries[f.getFullPathName()] = { modified, size, info };
    }

private:
    struct Entry
    {
        juce::Time modified;
        juce::int64 size = 0;
        AudioFileInfo info;
    };
    static constexpr size_t maxEntries = 8192;
    std::mutex mutex;
    std::map<juce::String, Entry> entries;
};

InfoCache& infoCache()
{
    static InfoCache cache;
    return cache;
}
} // namespace

AudioFile::AudioFile (EngineBase& e, const juce::File& f) : engine (e), file (f) {}

bool AudioFile::isValid() const { return getInfo().wasParsedOk; }

juce::String AudioFile::getReadProblem() const
{
    auto reader = engine.getAudioFileFormatManager().openReader (file);
    return reader ? juce::String() : juce::String::fromUTF8 (reader.error().message.c_str());
}

AudioFileInfo AudioFile::getInfo() const
{
    AudioFileInfo info;
    if (!file.existsAsFile())
        return info;

    // Taken before the reader is opened: if the file changes during the read, the entry carries
    // the old time and size, and a later lookup that sees new ones misses.
    auto modified = file.getLastModificationTime();
    auto size = file.getSize();
    if (infoCache().find (file, modified, size, info))
        return info;

    auto reader = engine.getAudioFileFormatManager().createReaderFor (file);
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0)
    {
        // Failures are cached too, with wasParsedOk false, so an unreadable file is not reopened
        // on each refresh while its time and size stay the same.
        infoCache().store (file, modified, size, info);
        return info;
    }

    info.wasParsedOk = true;
    info.sampleRate = reader->sampleRate;
    info.lengthInSamples = reader->lengthInSamples;
    info.numChannels = (int)reader->numChannels;
    info.bitsPerSample = (int)reader->bitsPerSample;
    info.isFloatingPoint = reader->usesFloatingPointData;
    info.metadata = reader->metadataValues;
    if (const auto* bounded = dynamic_cast<const audioread::BoundedSampleReader*> (reader.get()))
        info.isCutShort = bounded->isCutShort();
    infoCache().store (file, modified, size, info);
    return info;
}
} // namespace nq::te
