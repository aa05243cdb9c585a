/*
 * Guards the generated artwork against unintended change by hashing the SVG text and the rendered
 * pixels of each asset in each state. The current lines are built first, then either written out
 * as the new table or looked up in the recorded one. Both uses share the same line format, so
 * changing it means recording the table again.
 */
#include "ArtworkTestSupport.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigVectors.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nq::ampsim
{
namespace
{
// The table beside this source: one line per asset and state, "<id> <state or -> <svg hash> <pixel hash>".
juce::File hashTable() { return juce::File (NQ_ARTWORK_TEST_DIR).getChildFile ("asset_hashes.txt"); }

juce::String pixelHash (const juce::Image& image)
{
    // Each byte is mixed into the running value before the multiplication, so the order of bytes
    // counts as well as their values.
    std::uint64_t hash = 1469598103934665603ull;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = data.getLinePointer (y);
        // Stops at the last pixel byte of the row, because any padding up to the line stride is
        // not picture content.
        for (int x = 0; x < data.width * data.pixelStride; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return juce::String::toHexString ((juce::int64)hash);
}

juce::StringArray currentHashes()
{
    artworktest::AssetFolderVariable variable (nullptr);
    RigAssetStore store;
    juce::StringArray lines;
    for (const auto& id : store.getAssetIds())
    {
        auto states = store.kindOf (id)->states;
        // The empty state goes first and is written as "-". A lamp thus gives three lines: "-",
        // "off" and "on". The list is a copy, so the store's kind is unchanged.
        states.insert (0, {});
        for (const auto& state : states)
        {
            const auto svg = createAssetVector (store, id, state);
            lines.add (id + " " + (state.isEmpty() ? juce::String ("-") : state) + " " +
                       juce::String::toHexString (toSvgText (*svg).hashCode64()) + " " +
                       pixelHash (store.getArtwork (id, state)));
        }
    }
    return lines;
}
} // namespace

// Names every asset whose generated picture changed against the recorded table. To record the
// table after an intended change, run with NQ_RECORD_ASSET_HASHES=1 and commit the file.
TEST (AssetHashes, GeneratedPicturesMatchTheRecordedTable)
{
    const auto lines = currentHashes();
    if (juce::SystemStats::getEnvironmentVariable ("NQ_RECORD_ASSET_HASHES", {}) == "1")
    {
        ASSERT_TRUE (hashTable().replaceWithText (lines.joinIntoString ("\n") + "\n"));
        // Skipping leaves the test here, so a recording run is never reported as a passed
        // comparison.
        GTEST_SKIP() << "recorded " << lines.size() << " hashes";
    }
    ASSERT_TRUE (hashTable().existsAsFile()) << hashTable().getFullPathName().toStdString();
    juce::StringArray recorded;
    recorded.addLines (hashTable().loadFileAsString());
    // The table ends in a newline, and a blank last entry would upset the count below.
    recorded.removeEmptyStrings();

    juce::StringArray changed;
    // Lines are looked up by content, not position. A new asset is listed as changed, while a
    // removed one shows only in the count. The line "knob/a - 1f 2e" would be reported as "knob/a
    // (-)".
    for (const auto& line : lines)
        if (!recorded.contains (line))
            changed.add (line.upToFirstOccurrenceOf (" ", false, false) + " (" +
                         line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false) +
                         ")");
    EXPECT_EQ (recorded.size(), lines.size());
    EXPECT_TRUE (changed.isEmpty()) << "changed: " << changed.joinIntoString (", ").toStdString();
}
} // namespace nq::ampsim
