/*
 * Builds waveform thumbnails through the open project's engine, which each one needs for its
 * background work.
 */
#include "nq/services/clips/WaveformService.h"

#include "nq/services/project/ProjectService.h"

#include "nq/te/model/Edit.h"

namespace nq::services
{
std::unique_ptr<te::SmartThumbnail> WaveformService::createThumbnail (const juce::File& file,
                                                                      juce::Component& component)
{
    auto* edit = project.getEdit();
    // The engine comes from the open edit, so without one there is nothing to build with.
    if (edit == nullptr)
        return nullptr;
    return std::make_unique<te::SmartThumbnail> (edit->engine, te::AudioFile (edit->engine, file), component, edit);
}
} // namespace nq::services
