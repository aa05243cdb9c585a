#include "PlaybackTestSupport.h"

#include "nq/te/render/SmartThumbnail.h"

#include <sys/stat.h>

namespace nq::te
{
namespace
{
class ThumbnailTest : public test::PlaybackTest
{
protected:
    /** Runs the message loop until the condition holds; false when it never does (a safety net only). */
    static bool waitFor (std::function<bool()> condition)
    {
        for (int i = 0; i < 3000 && !condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    /** Loud in the first half (0.8), quiet in the second (0.1), stereo. */
    juce::File halvesWav (const juce::String& name = "halves.wav")
    {
        return writeWav (
            name, 48000, [] (int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * (i < 24000 ? 0.8f : 0.1f); }, 2);
    }

    /** Drawn in white on black; the height of the drawn band in a column. */
    static juce::Image draw (SmartThumbnail& t, double start, double end)
    {
        juce::Image image (juce::Image::RGB, 200, 100, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        t.drawChannels (g, image.getBounds(), start, end, 1.0f);
        return image;
    }

    static int bandHeight (const juce::Image& image, int x)
    {
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++lit;
        return lit;
    }

    juce::Component view;
};

TEST_F (ThumbnailTest, DrawsKnownPeaksOnceLoaded)
{
    SmartThumbnail thumbnail (*engine, AudioFile (*engine, halvesWav()), view, edit.get());
    ASSERT_TRUE (waitFor ([&] { return thumbnail.isFullyLoaded(); }));
    EXPECT_DOUBLE_EQ (thumbnail.getTotalLength(), 1.0);
    EXPECT_EQ (thumbnail.getNumChannels(), 2);

    auto image = draw (thumbnail, 0.0, 1.0);
    // two channels of 50 pixels each: the loud half fills about 80 % of them, the quiet one 10 %
    EXPECT_NEAR (bandHeight (image, 50), 80, 6);
    EXPECT_NEAR (bandHeight (image, 150), 10, 4);

    auto zoomed = draw (thumbnail, 0.5, 1.0);
    EXPECT_NEAR (bandHeight (zoomed, 100), 10, 4) << "a time range draws only that range";
}

TEST_F (ThumbnailTest, UnreadableFilesHaveNoLength)
{
    auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");
    auto fifo = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    auto truncated = folder.getChildFile ("cut.wav");
    auto whole = halvesWav ("whole.wav");
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    truncated.replaceWithData (bytes.getData(), 30);

    std::vector<std::unique_ptr<SmartThumbnail>> bad;
    for (auto& f : { text, fifo, truncated, folder.getChildFile ("missing.wav") })
        bad.push_back (std::make_unique<SmartThumbnail> (*engine, AudioFile (*engine, f), view, nullptr));
    // the opener thread takes files in order: once a later good one is loaded, the bad ones are done
    SmartThumbnail good (*engine, AudioFile (*engine, whole), view, nullptr);
    ASSERT_TRUE (waitFor ([&] { return good.isFullyLoaded(); }));
    for (auto& t : bad)
    {
        SCOPED_TRACE (t->getAudioFile().getFile().getFileName());
        EXPECT_EQ (t->getTotalLength(), 0.0);
        EXPECT_FALSE (t->isFullyLoaded());
        draw (*t, 0.0, 1.0); // draws nothing, harms nothing
    }
}

TEST_F (ThumbnailTest, DeletingWhileLoadingIsSafe)
{
    // long enough to be loading still when the deletions come
    auto file = writeWav (
        "long.wav", 48000 * 120, [] (int i) { return (float)std::sin (i * 0.01); }, 2);
    struct Row
    {
        const char* name;
        bool deleteComponentFirst;
    };
    for (auto row :
         { Row { "thumbnail deleted while loading", false }, Row { "component deleted while loading", true } })
    {
        SCOPED_TRACE (row.name);
        auto component = std::make_unique<juce::Component>();
        auto thumbnail = std::make_unique<SmartThumbnail> (*engine, AudioFile (*engine, file), *component, nullptr);
        if (row.deleteComponentFirst)
        {
            component.reset();
            // it keeps loading and its repaints go nowhere
            ASSERT_TRUE (waitFor ([&] { return thumbnail->isFullyLoaded(); }));
            EXPECT_NEAR (thumbnail->getTotalLength(), 120.0, 1.0e-9);
        }
        else
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            thumbnail.reset();
            component.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }
    // the cache still gives a whole overview afterwards
    juce::Component other;
    SmartThumbnail again (*engine, AudioFile (*engine, file), other, nullptr);
    ASSERT_TRUE (waitFor ([&] { return again.isFullyLoaded(); }));
    EXPECT_NEAR (again.getTotalLength(), 120.0, 1.0e-9);
}

TEST_F (ThumbnailTest, ASecondThumbnailOfACachedFileReadsNoFile)
{
    auto file = halvesWav ("cached.wav");
    juce::Image first;
    {
        SmartThumbnail thumbnail (*engine, AudioFile (*engine, file), view, nullptr);
        ASSERT_TRUE (waitFor ([&] { return thumbnail.isFullyLoaded(); }));
        first = draw (thumbnail, 0.0, 1.0);
    }

    // same size and time, different sound: only a thumbnail that reads the file would see it
    auto modified = file.getLastModificationTime();
    auto size = file.getSize();
    {
        juce::FileOutputStream out (file);
        out.setPosition (0);
        std::vector<char> zeros ((size_t)size, 0);
        out.write (zeros.data(), zeros.size());
    }
    file.setLastModificationTime (modified);
    ASSERT_EQ (file.getSize(), size);

    SmartThumbnail second (*engine, AudioFile (*engine, file), view, nullptr);
    EXPECT_TRUE (second.isFullyLoaded()) << "at once, from the cache";
    EXPECT_DOUBLE_EQ (second.getTotalLength(), 1.0);
    auto image = draw (second, 0.0, 1.0);
    for (int x : { 50, 150 })
        EXPECT_EQ (bandHeight (image, x), bandHeight (first, x));

    // a file that changed is read again
    writeWav ("cached.wav", 24000, [] (int i) { return i % 2 == 0 ? 0.5f : -0.5f; });
    file.setLastModificationTime (modified + juce::RelativeTime::seconds (10));
    SmartThumbnail third (*engine, AudioFile (*engine, file), view, nullptr);
    ASSERT_TRUE (waitFor ([&] { return third.isFullyLoaded(); }));
    EXPECT_DOUBLE_EQ (third.getTotalLength(), 0.5);
}
} // namespace
} // namespace nq::te
