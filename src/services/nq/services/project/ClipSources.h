#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
class Edit;
}

namespace nq::services
{
/** The audio files an edit's clips name, resolved as the clips find them now. */
struct ClipSources
{
    juce::Array<juce::File> found;
    juce::StringArray missing; // the source texts of files that are not there
};

ClipSources findClipSources (const te::Edit& edit);

} // namespace nq::services
