/*
 * Checks where the asset store gets a picture from: a painted PNG in the asset folder if there is
 * a readable one, or else a generated drawing. The tests set the folder and write the file first,
 * then construct a store and ask it for artwork. The last two tests cover the ids and sizes worked
 * out for thumbnails and wide pedal faces.
 */
#include "ArtworkTestSupport.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nq::ampsim
{
namespace
{
using artworktest::AssetFolderVariable;

const juce::String chickenHead = "knob/chicken-head-black";

juce::Image paintedKnob()
{
    // One red pixel on green shows later that the pixels come from this file, at their own place
    // and unscaled.
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    image.clear (image.getBounds(), juce::Colour (0xff20c040));
    image.setPixelAt (3, 5, juce::Colour (0xffff0000));
    return image;
}

juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

bool isGenerated (const RigAssetStore& store, const juce::String& id)
{
    // Generated means that no painted image is found, yet there is a valid picture at twice the
    // logical size, for example 600 by 680 for a face of 300 by 340.
    const auto artwork = store.getArtwork (id, {});
    return !store.hasImage (id, {}) && artwork.isValid() && artwork.getWidth() == 2 * store.logicalSize (id).x &&
           artwork.getHeight() == 2 * store.logicalSize (id).y;
}
} // namespace

TEST (RigAssetStore, WithoutAPaintedFileTheKnobIsGenerated)
{
    nq::test::ScratchFolder folder ("assets");
    const auto path = folder.get().getFullPathName();
    // Unset, empty and a folder with no files in it must all act alike. The cast gives the list
    // one element type, as a bare nullptr is not a const char*.
    for (const auto* value : { static_cast<const char*> (nullptr), "", path.toRawUTF8() })
    {
        AssetFolderVariable variable (value);
        RigAssetStore store;
        EXPECT_TRUE (isGenerated (store, chickenHead)) << (value == nullptr ? "unset" : value);
    }
}

TEST (RigAssetStore, APaintedFileReplacesTheGeneratedKnob)
{
    nq::test::ScratchFolder folder ("assets");
    const auto png = pngOf (paintedKnob());
    ASSERT_TRUE (
        (folder / RigAssetStore::fileNameFor (chickenHead, "")).replaceWithData (png.getData(), png.getSize()));
    AssetFolderVariable variable (folder.get().getFullPathName().toRawUTF8());

    RigAssetStore store;
    ASSERT_TRUE (store.hasImage (chickenHead, {}));
    const auto artwork = store.getArtwork (chickenHead, {});
    EXPECT_EQ (artwork.getPixelAt (3, 5), juce::Colour (0xffff0000));
    EXPECT_EQ (artwork.getPixelAt (60, 60), juce::Colour (0xff20c040));
}

TEST (RigAssetStore, UnreadablePaintedFilesFallBackToTheGeneratedPicture)
{
    const auto good = pngOf (paintedKnob());
    // Half of a PNG still opens with the right signature, so it fails later, in decoding; the text
    // fails at the signature.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    juce::MemoryBlock text ("#!/bin/sh\n", 10);

    nq::test::ScratchFolder folder ("assets");
    AssetFolderVariable variable (folder.get().getFullPathName().toRawUTF8());
    const auto file = folder / RigAssetStore::fileNameFor (chickenHead, "");
    for (const auto* bytes : { &truncated, &text })
    {
        ASSERT_TRUE (file.replaceWithData (bytes->getData(), bytes->getSize()));
        RigAssetStore store;
        EXPECT_TRUE (isGenerated (store, chickenHead));
    }
    // mkfifo fails if the name exists, so the file goes first. Opening a pipe for reading normally
    // waits until something opens it for writing, so a store that simply opened this one would
    // hang the test.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    RigAssetStore store;
    EXPECT_TRUE (isGenerated (store, chickenHead));
}

TEST (RigAssetStore, ThumbnailIdsByDeviceKind)
{
    RigAssetStore store;
    EXPECT_EQ (thumbnailAssetId (store, "amp", "tweed-59"), "amp-thumb/tweed-59");
    EXPECT_EQ (thumbnailAssetId (store, "amp", "no-such-amp"), "amp-thumb/no-such-amp");
    EXPECT_EQ (thumbnailAssetId (store, "cab", "4x12-stack"), "cab-thumb/4x12-stack");
    // Amps and cabs are named by the model, with no check that it exists; an effect is named by
    // its kind and the third argument is ignored.
    EXPECT_EQ (thumbnailAssetId (store, "overdrive", "anything"), "pedal-thumb/overdrive");
    EXPECT_EQ (thumbnailAssetId (store, "splitter-bus", "x"), "");
}

TEST (RigAssetStore, WidePedalFacesAreGeneratedAtTheirKindsSize)
{
    AssetFolderVariable variable (nullptr);
    RigAssetStore store;
    ASSERT_NE (store.kindOf ("pedal-face/delay"), nullptr);
    EXPECT_EQ (store.kindOf ("pedal-face/delay")->name, "pedal-face-wide");
    EXPECT_EQ (store.logicalSize ("pedal-face/delay"), juce::Point<int> (300, 340));
    EXPECT_TRUE (isGenerated (store, "pedal-face/delay"));
    // An id outside the list gets an invalid image, not a generic picture.
    EXPECT_FALSE (store.getArtwork ("pedal-face/not-listed", {}).isValid());
}
} // namespace nq::ampsim
