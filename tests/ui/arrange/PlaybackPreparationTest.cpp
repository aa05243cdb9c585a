/*
 * Checks that a slow audio import raises a progress strip over the arrangement and that cancelling
 * takes it away. HeldConversion installs a step callback in the clip audio cache and blocks the
 * converting thread inside it, so the progress stands still while the test looks. The test cancels
 * first and then releases the worker, which could not react while it is blocked.
 */
#include "ArrangeViewFixture.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"

#include <condition_variable>
#include <mutex>

namespace
{
using namespace nq;

/** Holds the conversion of a cache file after some chunks until released; released when the test ends
    however it ends, before the edit and its worker go. */
class HeldConversion
{
public:
    HeldConversion (te::ClipAudioCache& c, int chunksBeforeHold) : cache (c)
    {
        state->holdAfter = chunksBeforeHold;
        // The callback owns a share of the state, so the mutex and condition stay valid even if a
        // step outlives this object.
        cache.setConversionStep (
            [s = state] (double)
            {
                std::unique_lock guard (s->lock);
                ++s->chunks;
                // With a hold after 6, chunks 1 to 6 pass and the seventh waits here until
                // release().
                s->wake.wait (guard, [&] { return s->chunks <= s->holdAfter || s->released; });
                return true;
            });
    }
    ~HeldConversion()
    {
        // A worker waiting in the step must be woken before the step is replaced, or it would stay
        // blocked.
        release();
        cache.setConversionStep ({});
    }

    void release()
    {
        {
            std::lock_guard guard (state->lock);
            state->released = true;
        }
        state->wake.notify_all();
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable wake;
        int chunks = 0, holdAfter = 0;
        bool released = false;
    };
    te::ClipAudioCache& cache;
    std::shared_ptr<State> state = std::make_shared<State>();
};

using PlaybackPreparation = test::ArrangeViewTest;

TEST_F (PlaybackPreparation, ALongImportShowsItsProgressOverTheArrangementUntilCancelled)
{
    auto& view = openView();
    ui::ArrangeViewProbe probe (view);
    auto& strip = probe.getPreparationStrip();
    EXPECT_FALSE (strip.isVisible());

    // 40 s at a rate no device runs at: its cache file is converted chunk by chunk.
    const auto file = folder / "long take.wav";
    test::writeWav (file, 40.0, 22050.0, 1, [] (int, int sample) { return 0.25f * std::sin ((float)sample * 0.05f); });
    // Installed before the import so that the count starts at the first chunk.
    HeldConversion held (edit().getClipAudioCache(), 6);
    auto& track = audioTrack ("Long");
    ASSERT_TRUE (clips->importAudioFile (track, file, 0.0));

    // The timer of the strip finds the conversion by itself.
    ASSERT_TRUE (test::waitUntil ([&] { return strip.isVisible() && strip.getProgress() > 0.0; }));
    EXPECT_EQ (strip.getText(), "Preparing long take.wav for playback");
    EXPECT_LT (strip.getProgress(), 1.0);
    EXPECT_EQ (strip.getBounds().getBottom(), view.getHeight() - probe.scrollBarHeight);
    EXPECT_EQ (strip.getX(), probe.headerWidth);

    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_TRUE (test::saveSnapshot (image, "ArrangeViewPlaybackPreparation"));
    const auto inStrip = strip.getBounds().getTopLeft() + juce::Point<int> { 2, 2 };
    EXPECT_EQ (image.getPixelAt (inStrip.x, inStrip.y), plugins::ui::theme::backgroundElevated);

    // triggerClick only posts the click; it is handled once messages run in the wait below.
    strip.getCancelButton().triggerClick();
    held.release();
    ASSERT_TRUE (test::waitUntil ([&] { return !strip.isVisible(); }));
    EXPECT_EQ (clips->getPlaybackPreparation().files, 0);
}
} // namespace
