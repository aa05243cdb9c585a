// Kettavo's content files: a body ("body_<piece>.json"), a measured piece ("measured_<piece>.json")
// or a sample set ("samples_<piece>.json", beside a short FLAC recording it may name "hit.flac"), read
// from a content folder as the kit loads them. The first byte picks the kind and the piece.
#include "FuzzSupport.h"

#include "nq/drums/content/BodyLibrary.h"
#include "nq/drums/content/ContentArchive.h"
#include "nq/drums/content/MeasurementLibrary.h"
#include "nq/drums/content/SampleLibrary.h"
#include "nq/drums/kit/KitPieces.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Encoded on the first call and kept for the process, since the recording is the same for every
// input.
const juce::MemoryBlock& flacBytes()
{
    static juce::MemoryBlock bytes;
    if (bytes.isEmpty())
    {
        juce::AudioBuffer<float> hit (2, 1500);
        // A wave of 7 samples, three up and four down, that decays from 0.5 by a factor of about
        // e^-6 over the 1500 samples.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hit.getNumSamples(); ++i)
                hit.setSample (c, i, 0.5f * std::exp (-0.004f * (float)i) * ((i % 7) < 3 ? 1.0f : -1.0f));
        juce::FlacAudioFormat flac;
        // The writer owns the stream, and both end with this block: only then is the FLAC data
        // finished and the memory block trimmed to its size.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (hit, 0, hit.getNumSamples());
    }
    return bytes;
}

// An archive of no bytes, so that what the libraries read comes from the scratch folder.
const nq::drums::ContentArchive& emptyArchive()
{
    static const char nothing[1] {};
    static const nq::drums::ContentArchive archive (nothing, 0);
    return archive;
}
} // namespace

// A first byte of 22 gives 22 % 3 = 1, a measured piece, and 22 / 3 = 7, the piece at index 7;
// larger indices wrap round the list.
NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    if (size == 0)
        return 0;
    const auto folder = nq::fuzz::scratchFolder();
    const auto piece = nq::drums::allPieces[(size_t)(data[0] / 3) % nq::drums::allPieces.size()];
    const juce::String id (nq::drums::pieceInfo (piece).id);
    const auto content = nq::fuzz::textOf (data, size, 1);
    switch (data[0] % 3)
    {
        case 0:
            nq::fuzz::writeInput ("body_" + id + ".json", content);
            nq::drums::BodyLibrary::read (folder, "body_" + id + ".json", emptyArchive());
            break;
        case 1:
            nq::fuzz::writeInput ("measured_" + id + ".json", content);
            nq::drums::MeasurementLibrary::read (folder, piece, emptyArchive());
            break;
        default:
        {
            // Written again for each sample set because scratchFolder has just emptied the folder.
            const auto& flac = flacBytes();
            nq::fuzz::writeInput ("hit.flac", { static_cast<const char*> (flac.getData()), flac.getSize() });
            nq::fuzz::writeInput ("samples_" + id + ".json", content);
            nq::drums::SampleLibrary::read (folder, piece, 16 << 20);
            break;
        }
    }
    return 0;
}
