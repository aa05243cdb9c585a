#include "nq/ampsim/artwork/PaintedImageCheck.h"

#include "nq/core/GuardedRead.h"

#include <png.h>

#include <vector>

namespace nq::ampsim
{
bool isSafePaintedImage (const void* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return false;

    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    // The simplified reader reports libpng errors as results instead of jumping out.
    if (png_image_begin_read_from_memory (&image, data, size) == 0)
        return false;

    if (image.width == 0 || image.height == 0 || image.width > (png_uint_32)maxPaintedImageSide ||
        image.height > (png_uint_32)maxPaintedImageSide)
    {
        png_image_free (&image);
        return false;
    }

    // One byte a pixel is enough to make libpng inflate and check every row.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (image));
    png_color background { 0, 0, 0 };
    const auto finished = png_image_finish_read (&image, &background, pixels.data(), 0, nullptr) != 0;
    png_image_free (&image);
    return finished && (image.warning_or_error & PNG_IMAGE_ERROR) == 0;
}

juce::MemoryBlock readPaintedImageFile (const juce::File& file)
{
    auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maxPaintedImageBytes, "Image");
    if (!bytes || !isSafePaintedImage (bytes->data(), bytes->size()))
        return {};
    return juce::MemoryBlock (bytes->data(), bytes->size());
}
} // namespace nq::ampsim
