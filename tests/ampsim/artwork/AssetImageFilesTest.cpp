/*
 * Checks which files the painted image loader hands on and which it treats as missing. The helpers
 * build images in memory, one valid PNG and several damaged or misleading variants, and the tests
 * write them into a scratch folder that the environment variable points at. The byte check and the
 * file loader are tried on the same data, so a refusal is seen at both levels. The variable object
 * must be alive during each load, since its destructor unsets the folder again.
 */
#include "nq/ampsim/artwork/AssetImageFiles.h"
#include "nq/ampsim/artwork/PaintedImageCheck.h"
#include "ArtworkTestSupport.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <sys/stat.h>

namespace nq::ampsim
{
namespace
{
const juce::String knobFile = "knob_chicken-head-black@2x.png";

using artworktest::AssetFolderVariable;

juce::MemoryBlock encoded (juce::ImageFileFormat& format, int width, int height)
{
    // The colours depend on the position. At 64 x 48 red runs from 0 to 252 and green from 0 to
    // 188; in wider images the cast wraps, so column 64 starts again at 0.
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 4), 200, (juce::uint8)255));
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock validPng()
{
    juce::PNGImageFormat png;
    return encoded (png, 64, 48);
}

// Bitwise CRC-32 as PNG chunks use it, so that handmade chunks carry matching checksums.
std::uint32_t crc32 (const std::uint8_t* data, size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the body alone, while the checksum covers the four type bytes and the body.
// The type must have at least four characters.
void appendChunk (juce::MemoryOutputStream& out, const char* type, const std::vector<std::uint8_t>& body)
{
    out.writeIntBigEndian ((int)body.size());
    std::vector<std::uint8_t> typed (type, type + 4);
    typed.insert (typed.end(), body.begin(), body.end());
    out.write (typed.data(), typed.size());
    out.writeIntBigEndian ((int)crc32 (typed.data(), typed.size()));
}

// A well-formed PNG header that asks for 60000 x 60000 pixels, with a token IDAT.
juce::MemoryBlock hugeDeclaredPng()
{
    juce::MemoryOutputStream out;
    const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, sizeof (signature));
    const std::uint32_t side = 60000;
    // The side is stored with the high byte first: 60000 is 0xea60, so the bytes are 00 00 ea 60.
    std::vector<std::uint8_t> header { (std::uint8_t) (side >> 24), (std::uint8_t) (side >> 16),
                                       (std::uint8_t) (side >> 8), (std::uint8_t)side };
    header.insert (header.end(), header.begin(), header.end());
    header.insert (header.end(), { 8, 6, 0, 0, 0 });
    appendChunk (out, "IHDR", header);
    appendChunk (out, "IDAT", { 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 });
    appendChunk (out, "IEND", {});
    return out.getMemoryBlock();
}

juce::MemoryBlock truncatedPng()
{
    // The front half is kept, so the file still starts like a PNG and the damage shows only
    // further in.
    auto bytes = validPng();
    bytes.setSize (bytes.getSize() / 2);
    return bytes;
}

// Flips a byte inside the first IDAT chunk's data so that its checksum no longer matches.
juce::MemoryBlock badChecksumPng()
{
    auto bytes = validPng();
    auto* data = static_cast<char*> (bytes.getData());
    // The search starts after the 8 signature bytes. The bound keeps both the four compared bytes
    // and the changed byte at i + 6 inside the block.
    for (size_t i = 8; i + 12 < bytes.getSize(); ++i)
        if (std::memcmp (data + i, "IDAT", 4) == 0)
        {
            // The data begins at i + 4, so this is its third byte. XOR with a non-zero value is
            // certain to change it.
            data[i + 6] = (char)(data[i + 6] ^ 0x5a);
            return bytes;
        }
    ADD_FAILURE() << "no IDAT chunk";
    return bytes;
}

juce::MemoryBlock halfJpeg()
{
    juce::JPEGImageFormat jpeg;
    auto bytes = encoded (jpeg, 64, 48);
    bytes.setSize (bytes.getSize() / 2);
    return bytes;
}

// The 20 bytes are the text with its newline, without the terminating zero.
juce::MemoryBlock text() { return juce::MemoryBlock ("not an image at all\n", 20); }
} // namespace

TEST (AssetImageFiles, UnsetEmptyOrMissingFolderFindsNothing)
{
    nq::test::ScratchFolder folder ("assets");
    const auto path = folder.get().getFullPathName();
    // The last pointer refers to storage held by path, which therefore has to stay alive through
    // the loop.
    const char* settings[] = { nullptr, "", path.toRawUTF8() };
    for (const auto* value : settings)
    {
        AssetFolderVariable variable (value);
        EXPECT_TRUE (loadImageFile (knobFile).isEmpty()) << (value == nullptr ? "unset" : value);
    }
}

TEST (AssetImageFiles, PaintedPngInTheFolderIsHandedOnUnchanged)
{
    nq::test::ScratchFolder folder ("assets");
    const auto png = validPng();
    ASSERT_TRUE ((folder / knobFile).replaceWithData (png.getData(), png.getSize()));
    AssetFolderVariable variable (folder.get().getFullPathName().toRawUTF8());

    EXPECT_EQ (loadImageFile (knobFile), png);
    // Only a plain child of the folder is looked at.
    ASSERT_TRUE (folder.get().getChildFile ("sub").createDirectory());
    // The nested copy holds valid bytes, so an empty result can only come from the form of the
    // name.
    ASSERT_TRUE (
        folder.get().getChildFile ("sub").getChildFile (knobFile).replaceWithData (png.getData(), png.getSize()));
    EXPECT_TRUE (loadImageFile ("sub/" + knobFile).isEmpty());
    // This path leads back to the very file that was loaded by its plain name above.
    EXPECT_TRUE (loadImageFile ("../" + folder.get().getFileName() + "/" + knobFile).isEmpty());
}

TEST (AssetImageFiles, HostileFilesCountAsMissing)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "declares 60000 x 60000", hugeDeclaredPng() },
        { "truncated PNG", truncatedPng() },
        { "bad checksum", badChecksumPng() },
        { "half JPEG", halfJpeg() },
        { "text file", text() },
        { "empty file", {} },
    };
    nq::test::ScratchFolder folder ("assets");
    AssetFolderVariable variable (folder.get().getFullPathName().toRawUTF8());
    for (const auto& c : cases)
    {
        ASSERT_TRUE ((folder / knobFile).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE (isSafePaintedImage (c.bytes.getData(), c.bytes.getSize())) << c.what;
        EXPECT_TRUE (loadImageFile (knobFile).isEmpty()) << c.what;
    }

    // A FIFO would block a reader that opened it plainly, with no writer in sight.
    ASSERT_TRUE ((folder / knobFile).deleteFile());
    // mkfifo fails if the name is taken, hence the deletion first.
    ASSERT_EQ (::mkfifo ((folder / knobFile).getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (loadImageFile (knobFile).isEmpty());
}

TEST (AssetImageFiles, SidesAboveTheCapAreRefusedEvenWhenWellFormed)
{
    juce::PNGImageFormat png;
    // A height of 1 keeps the picture small and leaves the width as the only reason for refusal.
    // The second image shows that the cap itself is still allowed.
    const auto wide = encoded (png, maxPaintedImageSide + 1, 1);
    const auto atCap = encoded (png, maxPaintedImageSide, 1);
    EXPECT_FALSE (isSafePaintedImage (wide.getData(), wide.getSize()));
    EXPECT_TRUE (isSafePaintedImage (atCap.getData(), atCap.getSize()));
}
} // namespace nq::ampsim
