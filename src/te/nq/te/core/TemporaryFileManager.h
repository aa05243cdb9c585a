#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** The engine's folder for scratch files (scan bookkeeping, render intermediates).
    It is per user, so two users on one machine never share it. */
class TemporaryFileManager
{
public:
    /** The folder "Temp" inside the given preferences folder. */
    explicit TemporaryFileManager (juce::File appPrefsFolder);

    /** The folder, created when missing (a failure shows later, when a file is written). */
    const juce::File& getTempDirectory() const;

    /** Uses another folder from now on; false when it cannot be created. */
    bool setTempDirectory (const juce::File& folder);

    /** A file in the folder that does not exist yet: prefix, a number, the extension. */
    juce::File getUniqueTempFile (const juce::String& prefix, const juce::String& extension) const;

private:
    juce::File folder;
};
} // namespace nq::te
