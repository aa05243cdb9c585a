#pragma once

#include "nq/services/project/ProjectService.h"

#include <functional>

namespace nq::ui
{
/** From this size on a project file is read on a worker: parsing it on the message thread would
    freeze the window for seconds (a 300 MB project: about 40). */
constexpr juce::int64 largeProjectBytes = 4 * 1024 * 1024;

/** Reads and checks the project file on a worker behind a progress window titled "Opening
    project"; the window stays alive meanwhile. `done` runs on the message thread once the file is
    read. The read cannot be cancelled: it is one parse, and a worker stopped by force mid-parse
    would leave the framework's state broken. Message thread. */
void readProjectInBackground (const juce::File& projectFile,
                              std::function<void (services::ProjectService::ReadProjectFile)> done);
} // namespace nq::ui
