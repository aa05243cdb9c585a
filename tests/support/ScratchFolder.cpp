/*
 * Gives a test a folder of its own under the temporary home, with a name not yet taken, and
 * deletes it with its contents on destruction.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/test/TemporaryHome.h"

namespace nq::test
{
ScratchFolder::ScratchFolder (const juce::String& name)
    : folder (juce::File (juce::String (useTemporaryHome().string())).getNonexistentChildFile (name, {}, false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }
} // namespace nq::test
