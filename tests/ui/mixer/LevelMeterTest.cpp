/*
 * Checks the level meter in three layers: how decibels map to a share of the column, what
 * setLevels keeps for each channel, and which pixels come out. The state tests call setLevels by
 * hand, one call standing for one tick, so no timer or message loop takes part. The pixel tests
 * draw a single channel through the static drawChannel, or the whole component, into an image that
 * starts transparent or as a plain backdrop. The last one also saves a sheet of meters as a
 * snapshot.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/mixer/LevelMeter.h"

#include "nq/test/Snapshots.h"

#include "nq/test/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace
{

namespace theme = nq::plugins::ui::theme;
using nq::ui::LevelMeter;

TEST (LevelMeter, ProportionMapsMinusSixtyToZeroDecibelsOntoTheColumn)
{
    // The scale is linear in decibels, (db + 60) / 60, held to 0..1: -6 dB gives 54 / 60 = 0.9.
    // NaN has to come out as 0 too, so that it never reaches the pixel arithmetic.
    const std::pair<float, float> cases[] = { { -100.0f, 0.0f },       { -60.0f, 0.0f }, { -30.0f, 0.5f },
                                              { -6.0f, 0.9f },         { 0.0f, 1.0f },   { 6.0f, 1.0f },
                                              { std::nanf (""), 0.0f } };

    for (auto [db, proportion] : cases)
        EXPECT_NEAR (LevelMeter::proportionForDb (db), proportion, 1.0e-6f) << db;
}

TEST (LevelMeter, PeakRisesAtOnceAndFallsByFourTenthsOfADecibelPerCall)
{
    LevelMeter meter;
    // A new meter rests at -100 dB, the value these tests also use for silence, so the first real
    // level always counts as a rise.
    EXPECT_EQ (meter.getChannel (0).level, -100.0f);
    EXPECT_EQ (meter.getChannel (1).peak, -100.0f);

    meter.setLevels (-6.0f, -20.0f);
    EXPECT_EQ (meter.getChannel (0).peak, -6.0f);
    EXPECT_EQ (meter.getChannel (1).peak, -20.0f);

    // A burst to -6 dB and then silence: five calls bring the mark to -8 dB.
    for (int call = 1; call <= 5; ++call)
    {
        meter.setLevels (-100.0f, -100.0f);
        // The level drops at once while the mark loses 0.4 dB per call, so call 3 expects -7.2 dB.
        // The tolerance takes up the rounding of repeated float steps.
        EXPECT_NEAR (meter.getChannel (0).peak, -6.0f - 0.4f * (float)call, 1.0e-4f) << call;
        EXPECT_EQ (meter.getChannel (0).level, -100.0f);
    }

    EXPECT_NEAR (meter.getChannel (0).peak, -8.0f, 1.0e-4f);
    // Each channel falls from its own peak: -20 - 5 * 0.4 = -22.
    EXPECT_NEAR (meter.getChannel (1).peak, -22.0f, 1.0e-4f);

    // A level above the falling mark takes it over at once, on either channel.
    meter.setLevels (-7.9f, -1.0f);
    // -7.9 dB is only 0.1 dB above the fallen mark, so even a slight excess has to lift it.
    EXPECT_EQ (meter.getChannel (0).peak, -7.9f);
    EXPECT_EQ (meter.getChannel (1).peak, -1.0f);
    EXPECT_EQ (meter.getChannel (1).level, -1.0f);
}

TEST (LevelMeter, RepaintsOnlyWhenWhatItDrawsChanges)
{
    LevelMeter meter;
    // The height decides what counts as a visible change: 60 dB over about 200 pixels is roughly
    // 0.3 dB per pixel.
    meter.setSize (14, 200);
    nq::test::RepaintRecorder recorder (meter);

    // a silent track at rest: after the first tick, its meter asks for nothing
    meter.setLevels (-100.0f, -100.0f);
    recorder.clear();
    for (int tick = 0; tick < 30; ++tick)
        meter.setLevels (-100.0f, -100.0f);
    EXPECT_TRUE (recorder.areas().empty()) << "silence repaints nothing";

    // a steady tone: the bar stands, the peak mark stands on it
    meter.setLevels (-12.0f, -12.0f);
    EXPECT_FALSE (recorder.areas().empty()) << "a new level shows";
    recorder.clear();
    meter.setLevels (-12.0f, -12.0f);
    // 0.001 dB is far less than a pixel. The mark does not start its 0.4 dB fall either, because
    // the level just beneath holds it up.
    meter.setLevels (-12.001f, -12.0f);
    EXPECT_TRUE (recorder.areas().empty()) << "a change below a pixel repaints nothing";

    // the tone stops: the mark falls, and once it is under -60 dB nothing moves any more
    int ticks = 0;
    // From about -12 dB the mark needs some 120 calls to pass -60 dB, so 400 only bounds a failing
    // run. Each round clears the record first, so that it speaks for that one call alone.
    for (; ticks < 400; ++ticks)
    {
        recorder.clear();
        meter.setLevels (-100.0f, -100.0f);
        if (recorder.areas().empty() && meter.getChannel (0).peak < -60.0f)
            break;
    }
    EXPECT_LT (ticks, 400);
    EXPECT_GE (meter.getChannel (0).peak, -100.0f) << "the falling mark stops at the floor";
    // The stored peak may go on falling here, by up to 30 * 0.4 = 12 dB, but below the visible
    // range. A change of state alone must not cause a repaint.
    for (int tick = 0; tick < 30; ++tick)
        meter.setLevels (-100.0f, -100.0f);
    EXPECT_TRUE (recorder.areas().empty());
}

// Draws one channel over a transparent image, so alpha tells drawn rows from empty ones. At the
// default height one decibel is two pixels, which puts the band limits on whole rows.
juce::Image paintColumn (const LevelMeter::Channel& channel, int height = 120)
{
    juce::Image image (juce::Image::ARGB, 10, height, true);
    juce::Graphics g (image);
    LevelMeter::drawChannel (g, { 10.0f, (float)height }, channel);
    return image;
}

// Looks down the middle of the 10-pixel column for an exact match; a blended pixel does not count.
bool columnHasColour (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (5, y) == colour)
            return true;

    return false;
}

TEST (LevelMeter, BandsAndPeakMarkSitAtTheirLevels)
{
    // 120 pixels: -18 dB at 84 above the bottom (y 36), -6 dB at 108 (y 12), -3 dB at 114 (y 6).
    const auto loud = paintColumn ({ -3.0f, -12.0f });
    // Rows count from the top, so 119 is the lowest. A band ending 84 pixels above the bottom
    // fills rows 36 to 119, and the next colour starts at row 35.
    EXPECT_EQ (loud.getPixelAt (5, 119), theme::meterLow);
    EXPECT_EQ (loud.getPixelAt (5, 36), theme::meterLow);
    EXPECT_EQ (loud.getPixelAt (5, 35), theme::meterMid);
    EXPECT_EQ (loud.getPixelAt (5, 12), theme::meterMid);
    EXPECT_EQ (loud.getPixelAt (5, 11), theme::meterHigh);
    EXPECT_EQ (loud.getPixelAt (5, 6), theme::meterHigh);
    EXPECT_EQ (loud.getPixelAt (5, 5).getAlpha(), 0);
    // The -12 dB peak: a 2-pixel mark centred 96 above the bottom (y 24) over the mid band.
    EXPECT_EQ (loud.getPixelAt (5, 23), theme::textPrimary);
    EXPECT_EQ (loud.getPixelAt (5, 24), theme::textPrimary);
    EXPECT_EQ (loud.getPixelAt (5, 25), theme::meterMid);

    const auto quiet = paintColumn ({ -30.0f, -100.0f });
    // -30 dB is half the scale, rows 60 to 119. The peak at -100 dB adds no mark above it.
    EXPECT_EQ (quiet.getPixelAt (5, 60), theme::meterLow);
    EXPECT_EQ (quiet.getPixelAt (5, 59).getAlpha(), 0);
}

TEST (LevelMeter, NothingShowsAtOrBelowSixtyDecibelsAndAFullScalePeakIsMarkedAsClip)
{
    struct Case
    {
        LevelMeter::Channel channel;
        bool anyInk;
        bool clipMark;
    };

    // Each channel is given as level, then peak. All levels lie below the scale, so any ink comes
    // from the mark alone. The limits are exact: a peak of -60 dB is still hidden, 0 dB already
    // clips and -0.1 dB does not.
    const Case cases[] = {
        { { -70.0f, -100.0f }, false, false }, { { -70.0f, -60.0f }, false, false },
        { { -100.0f, -59.0f }, true, false },  { { -100.0f, 0.0f }, true, true },
        { { -100.0f, 3.0f }, true, true },     { { -100.0f, -0.1f }, true, false },
    };

    for (const auto& c : cases)
    {
        const auto image = paintColumn (c.channel);
        bool ink = false;

        for (int y = 0; y < image.getHeight(); ++y)
            ink = ink || image.getPixelAt (5, y).getAlpha() > 0;

        SCOPED_TRACE (juce::String (c.channel.level) + " / " + juce::String (c.channel.peak));
        EXPECT_EQ (ink, c.anyInk);
        EXPECT_EQ (columnHasColour (image, theme::meterClip), c.clipMark);
        // The clip colour replaces the normal mark colour, so a visible mark shows exactly one of
        // the two.
        EXPECT_EQ (columnHasColour (image, theme::textPrimary), c.anyInk && !c.clipMark);
    }
}

TEST (LevelMeter, PaintsLeftAndRightColumnsWithAGapBetween)
{
    LevelMeter meter;
    meter.setSize (14, 100);
    meter.setLevels (-3.0f, -100.0f);

    juce::Image image (juce::Image::ARGB, 14, 100, true);
    {
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
    }

    // Columns of (14 - 2) / 2 = 6 pixels, a gap of 2, then the right 6; rows 1 to 98.
    EXPECT_EQ (image.getPixelAt (0, 90), theme::meterLow);
    EXPECT_EQ (image.getPixelAt (5, 90), theme::meterLow);
    EXPECT_EQ (image.getPixelAt (6, 90), theme::backgroundInput);
    EXPECT_EQ (image.getPixelAt (7, 90), theme::backgroundInput);
    EXPECT_EQ (image.getPixelAt (10, 90), theme::backgroundInput);
    EXPECT_EQ (image.getPixelAt (3, 0), theme::backgroundInput);

    // A row of meters for a person to look at: silence, quiet, loud, clipped peaks, one falling peak.
    const std::pair<float, float> states[] = {
        { -100.0f, -100.0f }, { -30.0f, -36.0f }, { -10.0f, -4.0f }, { 0.0f, 2.0f }, { -2.0f, -14.0f }
    };
    auto sheet = nq::test::makeBackdrop (20 * (int)std::size (states) + 6, 132, theme::backgroundPanel);
    juce::Graphics g (sheet);

    for (size_t i = 0; i < std::size (states); ++i)
    {
        LevelMeter shown;
        shown.setSize (14, 120);
        shown.setLevels (states[i].first, states[i].second);

        // Fifteen calls lower the marks by 6 dB, from -2 and -14 to -8 and -20 dB, well clear of
        // the bars at -40 dB.
        if (i == std::size (states) - 1)
            for (int call = 0; call < 15; ++call)
                shown.setLevels (-40.0f, -40.0f);

        // Restores the origin after each meter; otherwise the offsets would add up.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (6 + 20 * (int)i, 6);
        shown.paintEntireComponent (g, false);
    }

    EXPECT_TRUE (nq::test::saveSnapshot (sheet, "level-meters"));
    const auto column = [] (int i) { return juce::Rectangle<int> (6 + 20 * i, 6, 14, 120); };
    EXPECT_LT (nq::test::inkShare (sheet, column (0)), 0.02) << "silence lights nothing";
    EXPECT_GT (nq::test::countChangedPixels (sheet.getClippedImage (column (0)), sheet.getClippedImage (column (2)),
                                             { 0, 0, 14, 120 }),
               14 * 40)
        << "a loud level fills much of the column";
    EXPECT_TRUE (nq::test::hasColourNear (sheet, column (3), theme::meterClip, 8))
        << "a clipped peak has its own colour";
}

} // namespace
