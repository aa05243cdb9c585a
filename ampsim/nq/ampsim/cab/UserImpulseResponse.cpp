#include "nq/ampsim/cab/UserImpulseResponse.h"

#include "nq/audioread/AudioFileOpener.h"
#include "nq/audioread/BoundedSampleReader.h"
#include "nq/plugins/i18n/Format.h"

#include <cmath>

namespace nq::ampsim
{
juce::String describeUserImpulseResponseRefusal (const juce::File& file, const juce::String& reason)
{
    return plugins::i18n::format (juce::translate ("{file} cannot be used: {reason}"),
                                  { { "file", file.getFileName() }, { "reason", reason } });
}

core::Result<UserImpulseResponse> readUserImpulseResponse (const juce::File& file, juce::int64 maxSamples)
{
    const auto unreadable = [] (const juce::String& reason)
    { return core::fail (core::ErrorCode::notFound, reason.toStdString()); };
    const auto unusable = [] (const juce::String& reason)
    { return core::fail (core::ErrorCode::unsupportedContent, reason.toStdString()); };
    auto reader = audioread::openAudioFile (file);
    if (!reader)
        return unreadable (juce::String::fromUTF8 (reader.error().message.c_str()));
    auto& source = **reader;
    const int length = (int)std::min (source.lengthInSamples, std::max<juce::int64> (1, maxSamples));
    UserImpulseResponse response { juce::AudioBuffer<float> (1, length), source.sampleRate };
    if (!source.read (&response.samples, 0, length, 0, true, false))
        return unreadable (juce::translate ("the file could not be read to its end"));
    // The reader has made every sample finite; what it replaced says the file was broken.
    if (auto* bounded = dynamic_cast<audioread::BoundedSampleReader*> (&source);
        bounded != nullptr && bounded->getNonFiniteSamplesRead() > 0)
        return unusable (juce::translate ("it holds samples that are not numbers"));
    if (response.samples.getMagnitude (0, 0, length) <= 0.0f)
        return unusable (juce::translate ("it is silent"));
    return response;
}
} // namespace nq::ampsim
