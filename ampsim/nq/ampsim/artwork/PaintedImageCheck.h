#pragma once

#include <juce_core/juce_core.h>

namespace nq::ampsim
{
/** Largest painted image file read from outside the program. */
constexpr std::int64_t maxPaintedImageBytes = 32 * 1024 * 1024;
/** Longest side of a painted image (the largest asset is painted at 2400 pixels). */
constexpr int maxPaintedImageSide = 8192;

/** True when the bytes are a PNG that libpng decodes completely, with both sides between 1
    and maxPaintedImageSide. JUCE's own PNG and JPEG readers do not recover from damaged
    files on this platform, so bytes from outside the program must pass this first. */
bool isSafePaintedImage (const void* data, size_t size);

/** The bytes of a regular file of at most maxPaintedImageBytes that passes
    isSafePaintedImage; empty for anything else (a FIFO is refused without blocking). */
juce::MemoryBlock readPaintedImageFile (const juce::File& file);
} // namespace nq::ampsim
