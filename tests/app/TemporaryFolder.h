#pragma once

#include <juce_core/juce_core.h>

namespace nq::test
{
/** A fresh, empty folder under the temporary directory, deleted with everything in it at the end. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("nq-app-test", ""))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& child) const { return folder.getChildFile (child); }

private:
    juce::File folder;
};
} // namespace nq::test
