#include "nq/audioread/AudioFileOpener.h"
#include "nq/audioread/BoundedSampleReader.h"
#include "ReadBack.h"
#include "SndfileFiles.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <sndfile.h>

#include <cmath>
#include <unistd.h>

namespace
{
using nq::audioread::openAudioFile;
using nq::test::decodedFrames;
using nq::test::writeWithSndfile;
using nq::test::wavbytes::sine;

double rmsDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (sum / (double)a.size());
}

/** A mono MP3 as the lame program writes it: its first frame the gapless header with the encoder
    delay; without it (as older encoders and streams write them), frames only. */
bool writeMp3 (const juce::File& file, int rate, int kbps, const std::vector<float>& samples, bool gaplessHeader = true)
{
    auto* lame = lame_init();
    lame_set_in_samplerate (lame, rate);
    lame_set_out_samplerate (lame, rate);
    lame_set_num_channels (lame, 1);
    lame_set_mode (lame, MONO);
    lame_set_brate (lame, kbps);
    lame_set_bWriteVbrTag (lame, gaplessHeader ? 1 : 0);
    if (lame_init_params (lame) < 0)
        return false;
    std::vector<unsigned char> out (samples.size() * 2 + 16384);
    int size = lame_encode_buffer_ieee_float (lame, samples.data(), samples.data(), (int)samples.size(), out.data(),
                                              (int)out.size());
    size += lame_encode_flush (lame, out.data() + size, (int)out.size() - size);
    unsigned char tag[4096];
    const auto tagSize = gaplessHeader ? lame_get_lametag_frame (lame, tag, sizeof (tag)) : 0;
    lame_close (lame);
    if (size <= 0 || (gaplessHeader && (tagSize == 0 || tagSize > (size_t)size)))
        return false;
    std::memcpy (out.data(), tag, tagSize); // the header frame lame left room for at the start
    return file.replaceWithData (out.data(), (size_t)size);
}

// GSM 6.10 cannot seek: blocks read in any order hold what the decoder gives when read in order.
TEST (ForeignAudioEncodings, GsmWavReadsInAnyOrderAsItDecodesInOrder)
{
    nq::test::ScratchFolder folder;
    const auto file = folder / "gsm.wav";
    ASSERT_TRUE (writeWithSndfile (file, SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, sine (16000, 441.0, 8000.0)));
    const auto inOrder = nq::test::decodedChannelZero (file);
    ASSERT_GT (*std::max_element (inOrder.begin(), inOrder.end()), 0.3f);
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    const auto length = (int)(*reader)->lengthInSamples;
    ASSERT_EQ (length, (int)inOrder.size());
    const std::pair<int, int> blocks[] { { 6000, 1500 }, { 0, 2000 }, { 14000, length - 14000 }, { 6500, 100 } };
    for (const auto& [start, count] : blocks)
    {
        SCOPED_TRACE (start);
        juce::AudioBuffer<float> buffer (1, count);
        ASSERT_TRUE ((*reader)->read (&buffer, 0, count, start, true, false));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ (buffer.getSample (0, i), inOrder[(size_t)(start + i)]) << i;
    }
}

// A file cut while it is open (replaced on a share, a disk giving out): the frames the decoder
// cannot deliver make the read fail, never read as silence.
TEST (ForeignAudioEncodings, AReadTheDecoderCannotDeliverFails)
{
    nq::test::ScratchFolder folder;
    const auto file = folder / "ulaw.wav";
    ASSERT_TRUE (writeWithSndfile (file, SF_FORMAT_WAV | SF_FORMAT_ULAW, 44100, sine (44100, 441.0, 44100.0)));
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 44100 * 2 / 5), 0);
    juce::AudioBuffer<float> buffer (1, 44100);
    EXPECT_TRUE ((*reader)->read (&buffer, 0, 4410, 0, true, false)); // still there
    EXPECT_FALSE ((*reader)->read (&buffer, 0, 44100, 0, true, false));
}

struct ForeignKind
{
    const char* name;
    const char* fileName;
    int format;
    double tolerance; // RMS difference to the tone that was stored
    int padding = 0; // the encoding fills its last block with silence
};

// Kinds the import accepts by their extension whose decoding the framework gets wrong (silence).
TEST (ForeignAudioEncodings, ReadAsTheyWereWritten)
{
    const std::vector<ForeignKind> kinds {
        { "u-law WAV", "ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 0.01 },
        { "a-law WAV", "alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 0.01 },
        { "IMA-ADPCM WAV", "ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 0.02, 4096 },
        { "MS-ADPCM WAV", "ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 0.02, 4096 },
        { "64-bit float WAV", "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1.0e-6 },
        { "Wave64", "w64.wav", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1.0e-4 },
        { "AIFC sowt", "sowt.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 1.0e-4 },
        { "AIFC 32-bit float", "fl32.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1.0e-6 },
        { "big-endian WAV (RIFX)", "rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG, 1.0e-4 },
        { "CAF 16-bit", "pcm.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1.0e-4 },
        { "CAF 32-bit float", "float.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1.0e-6 },
        { "CAF Apple Lossless", "alac.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 1.0e-4 },
    };
    const auto tone = sine (22050, 441.0, 44100.0);
    nq::test::ScratchFolder folder;
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto file = folder / kind.fileName;
        ASSERT_TRUE (writeWithSndfile (file, kind.format, 44100, tone));
        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        EXPECT_EQ ((*reader)->sampleRate, 44100.0);
        ASSERT_GE ((*reader)->lengthInSamples, (juce::int64)tone.size());
        ASSERT_LE ((*reader)->lengthInSamples, (juce::int64)tone.size() + kind.padding);
        auto samples = nq::test::readChannelZero (**reader);
        samples.resize (tone.size());
        EXPECT_LT (rmsDifference (samples, tone), kind.tolerance);
    }
}

// The decoder's frames are split into the reader's channels: each channel its own signal.
TEST (ForeignAudioEncodings, StereoChannelsStayApart)
{
    const auto tone = sine (4410, 441.0, 44100.0);
    std::vector<float> interleaved;
    for (float s : tone)
        interleaved.insert (interleaved.end(), { s, -0.5f * s });
    nq::test::ScratchFolder folder;
    const auto file = folder / "stereo.wav";
    ASSERT_TRUE (writeWithSndfile (file, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100, interleaved, 2));
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    ASSERT_EQ ((*reader)->numChannels, 2u);
    juce::AudioBuffer<float> buffer (2, (int)tone.size());
    ASSERT_TRUE ((*reader)->read (&buffer, 0, buffer.getNumSamples(), 0, true, true));
    for (size_t i = 0; i < tone.size(); i += 37)
    {
        ASSERT_FLOAT_EQ (buffer.getSample (0, (int)i), tone[i]) << i;
        ASSERT_FLOAT_EQ (buffer.getSample (1, (int)i), -0.5f * tone[i]) << i;
    }
}

struct Mp3Kind
{
    const char* name;
    int rate, kbps;
};

// MPEG-2 and 2.5 files, which the framework decodes as silence, and an MPEG-1 file: each as long
// as what was encoded (the gapless header's delay and padding trimmed), and sounding like it.
TEST (ForeignAudioEncodings, Mp3OfEveryVersionReadsTheToneInTime)
{
    const std::vector<Mp3Kind> kinds { { "MPEG-1 at 44.1 kHz", 44100, 128 },
                                       { "MPEG-2 at 22.05 kHz", 22050, 64 },
                                       { "MPEG-2.5 at 8 kHz", 8000, 24 } };
    nq::test::ScratchFolder folder;
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto tone = sine (kind.rate, kind.rate / 100.0, kind.rate); // one second, 100 periods
        const auto file = folder / "tone.mp3";
        ASSERT_TRUE (writeMp3 (file, kind.rate, kind.kbps, tone));
        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        EXPECT_EQ ((*reader)->sampleRate, (double)kind.rate);
        ASSERT_EQ ((*reader)->lengthInSamples, (juce::int64)tone.size());
        // a late start shows as a phase shift: 25 ms is 2.5 periods of this tone, a quarter
        // period already leaves the difference as large as the tone itself
        EXPECT_LT (rmsDifference (nq::test::readChannelZero (**reader), tone), 0.1);
    }
}

// A tagger may leave zeros after its ID3 tag, outside the tag's size: the frames after them are found.
TEST (ForeignAudioEncodings, Mp3AfterZeroPaddingPastItsTagReads)
{
    const auto tone = sine (44100, 441.0, 44100.0);
    nq::test::ScratchFolder folder;
    const auto plain = folder / "plain.mp3";
    ASSERT_TRUE (writeMp3 (plain, 44100, 128, tone));
    juce::MemoryBlock mp3;
    ASSERT_TRUE (plain.loadFileAsData (mp3));
    // an ID3v2.3 tag holding one title frame, then 6,000 zero bytes
    const char title[] = "TIT2\0\0\0\x05\0\0\0Tone";
    const std::uint8_t tagHeader[] { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, (std::uint8_t) (sizeof (title) - 1) };
    juce::MemoryBlock padded;
    padded.append (tagHeader, sizeof (tagHeader));
    padded.append (title, sizeof (title) - 1);
    padded.append (std::vector<char> (6000, 0).data(), 6000);
    padded.append (mp3.getData(), mp3.getSize());
    const auto file = folder / "padded.mp3";
    ASSERT_TRUE (file.replaceWithData (padded.getData(), padded.getSize()));
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    ASSERT_EQ ((*reader)->lengthInSamples, (juce::int64)tone.size());
    EXPECT_LT (rmsDifference (nq::test::readChannelZero (**reader), tone), 0.1);
}

// Without a gapless header the decoder guesses the length from the file's size: the reader is as
// long as the frames decode, and reads to its end.
TEST (ForeignAudioEncodings, Mp3WithoutAGaplessHeaderIsAsLongAsItsFramesDecode)
{
    nq::test::ScratchFolder folder;
    const auto file = folder / "frames.mp3";
    ASSERT_TRUE (writeMp3 (file, 44100, 128, sine (145530, 441.0, 44100.0), false));
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    ASSERT_EQ ((*reader)->lengthInSamples, decodedFrames (file));
    const auto samples = nq::test::readChannelZero (**reader);
    EXPECT_GT (*std::max_element (samples.end() - 2000, samples.end() - 1000), 0.3f);
}

TEST (ForeignAudioEncodings, Mp3ClickSoundsAtItsTime)
{
    std::vector<float> click (44100, 0.0f);
    click[4410] = 0.9f;
    nq::test::ScratchFolder folder;
    const auto file = folder / "click.mp3";
    ASSERT_TRUE (writeMp3 (file, 44100, 128, click));
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    const auto samples = nq::test::readChannelZero (**reader);
    size_t peak = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs (samples[i]) > std::abs (samples[peak]))
            peak = i;
    EXPECT_NEAR ((double)peak, 4410.0, 2.0); // the encoder's 1105 samples of delay are gone
}
// A download cut short: the gapless header promises two seconds, the file holds about one. The
// reader is as long as what decodes, says the file is cut short, and a whole file is not.
TEST (ForeignAudioEncodings, Mp3CutShortIsAsLongAsWhatDecodes)
{
    const auto tone = sine (88200, 441.0, 44100.0);
    nq::test::ScratchFolder folder;
    const auto whole = folder / "whole.mp3";
    ASSERT_TRUE (writeMp3 (whole, 44100, 128, tone));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    struct Cut
    {
        const char* what;
        size_t keep; // bytes kept of the whole file
        bool cutShort;
    };
    const Cut cuts[] { { "whole", bytes.getSize(), false },
                       { "cut inside a frame", bytes.getSize() / 2 + 100, true },
                       { "cut after a third", bytes.getSize() / 3, true } };
    for (const auto& c : cuts)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder / "cut.mp3";
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), c.keep));
        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        auto* bounded = dynamic_cast<nq::audioread::BoundedSampleReader*> (reader->get());
        ASSERT_NE (bounded, nullptr);
        EXPECT_EQ (bounded->isCutShort(), c.cutShort);
        const auto decoded = decodedFrames (file);
        if (c.cutShort)
        {
            EXPECT_EQ ((*reader)->lengthInSamples, decoded);
            EXPECT_NEAR ((double)(*reader)->lengthInSamples, 88200.0 * (double)c.keep / (double)bytes.getSize(),
                         2000.0);
        }
        else
            EXPECT_EQ ((*reader)->lengthInSamples, (juce::int64)tone.size());
        // the tone plays to the reader's end: no silence where the header promised more
        const auto samples = nq::test::readChannelZero (**reader);
        ASSERT_EQ ((juce::int64)samples.size(), (*reader)->lengthInSamples);
        float tail = 0.0f;
        for (size_t i = samples.size() - 2000; i < samples.size() - 1000; ++i)
            tail = std::max (tail, std::abs (samples[i]));
        EXPECT_GT (tail, 0.3f);
    }
}
} // namespace
