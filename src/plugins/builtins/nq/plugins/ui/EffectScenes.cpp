/*
 * Builds the pictures of the effect panels as ParamScene objects. Each make function looks up its
 * parameters and fills a Config: axesAt names the parameters that a sideways and a vertical drag
 * change, and draw paints the present values on every repaint. The lambdas hold raw parameter
 * pointers, so the parameters must outlive the scene; where a pointer is null, a fixed value is
 * drawn instead. The arithmetic sits in small namespaces, apart from the painting. Only the rotor
 * scene has no drag axes, and it alone carries state from one repaint to the next.
 */
#include "nq/plugins/ui/EffectScenes.h"

#include "nq/plugins/ui/SceneLabel.h"
#include "nq/plugins/ui/SceneParameters.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

/** Whole numbers in texts round halves to even. */
juce::String rounded (float value) { return juce::String ((juce::int64)std::nearbyint (value)); }

/** Starts at the centre, follows the arc from a1 to a2 (0 straight up, clockwise) and closes back. */
juce::Path wedge (float cx, float cy, float r, float a1, float a2)
{
    juce::Path path;
    path.startNewSubPath (cx, cy);
    path.addCentredArc (cx, cy, r, r, 0.0f, a1, a2, false);
    path.closeSubPath();
    return path;
}

// The outline is drawn after the fill and at full colour, so the shape stays clear at a low fill
// opacity.
void fillAndStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float fillOpacity)
{
    g.setColour (colour.withAlpha (fillOpacity));
    g.fillPath (path);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

// Draws inner lines only: 8 columns give seven vertical lines, and the three horizontal ones lie
// at the quarters of the height.
void beatGrid (juce::Graphics& g, float x, float y, float w, float h, int columns)
{
    g.setColour (theme::gridBeat);
    for (int j = 1; j < columns; ++j)
        g.fillRect (x + (float)j * w / (float)columns, y, 1.0f, h);
    for (int k = 1; k <= 3; ++k)
        g.fillRect (x, y + (float)k * h / 4.0f, w, 1.0f);
}

// The first point has to open the sub-path; a lineTo on an empty path would draw a line from the
// origin.
void addPoint (juce::Path& path, bool first, juce::Point<float> point)
{
    if (first)
        path.startNewSubPath (point);
    else
        path.lineTo (point);
}
} // namespace

namespace stereoscene
{
// 100 percent gives 1, and anything above 200 percent is held at 2.
float widthFraction (float widthPercent) noexcept { return juce::jlimit (0.0f, 2.0f, widthPercent / 100.0f); }

// Fraction 1 opens 45 degrees to each side and 2 opens 90. The lower limit keeps a thin sliver
// visible at width 0.
float halfAngle (float fraction) noexcept { return std::max (fraction * pi / 4.0f, 0.02f); }

juce::String widthText (float fraction) { return rounded (fraction * 100.0f) + " %"; }
} // namespace stereoscene

namespace crushscene
{
// Quantiser steps per unit of amplitude, with one bit spent on the sign: 8 bits give 2^7 = 128.
// The ends are held at 1 and 2^23.
double levels (float bits) noexcept
{
    if (bits < 1.0f)
        return 1.0;
    if (bits > 24.0f)
        return std::exp2 (23.0);
    return std::exp2 ((double)bits - 1.0);
}

// How many held samples span the picture: 48000 Hz gives 192 and 1000 Hz gives 4. Rates below 500
// Hz stay at 2.
float steps (float rateHz) noexcept
{
    const auto s = rateHz * 0.004f;
    return s > 2.0f ? s : 2.0f;
}

// Time is first cut down to the start of its step, then the sine value is rounded to the nearest
// level. With 8 steps, t = 0.2 falls into step 1 and gives sin(pi / 2) = 1. t from 0 to 1 covers
// two sine cycles.
float heldValue (double t, float steps, double levels) noexcept
{
    const auto v = std::sin (4.0 * juce::MathConstants<double>::pi * std::floor ((double)steps * t) / (double)steps);
    return (float)(std::round (v * levels) / levels);
}

juce::String caption (float bits, float rateHz)
{
    return juce::String (bits, 1) + " bit   " + rounded (rateHz) + " Hz";
}
} // namespace crushscene

namespace transientscene
{
// 100 percent doubles, -100 percent halves and 0 leaves the gain at 1.
float gain (float percent) noexcept { return std::exp2 (percent / 100.0f); }

// A short linear rise multiplies the sum of a fast decay, scaled by the attack gain, and one ten
// times slower, scaled by the sustain gain. The limit of 1 keeps the curve inside the picture when
// the gains are raised.
float envelope (float t, float attackGain, float sustainGain) noexcept
{
    const auto rise = std::min (t / 0.02f, 1.0f);
    const auto e = (0.55f * std::exp (-t / 0.035f) * attackGain + 0.45f * std::exp (-t / 0.35f) * sustainGain) * rise;
    return std::min (e, 1.0f);
}

// The same 0.3 places the divider line and both labels in makeTransientScene, so change them
// together.
bool grabsAttack (float proportionX) noexcept { return proportionX < 0.3f; }
} // namespace transientscene

namespace pitchscene
{
// Only the plus sign is added by hand, since negative numbers bring their own. 12 semitones read
// "+12.00 st   x 2.000".
juce::String caption (float semitones)
{
    return (semitones > 0.0f ? "+" : "") + juce::String (semitones, 2) + " st   x " +
           juce::String (std::exp2 (semitones / 12.0f), 3);
}

juce::String markText (int semitone) { return (semitone > 0 ? "+" : "") + juce::String (semitone); }
} // namespace pitchscene

namespace signalscene
{
// Value 1 and any value not listed end up as white noise.
Kind kindOf (float typeValue) noexcept
{
    switch ((int)std::nearbyint (typeValue))
    {
        case 0: return Kind::sine;
        case 2: return Kind::pinkNoise;
        case 3: return Kind::sweep;
        default: return Kind::whiteNoise;
    }
}

// -20 dB gives 0.1; from -100 dB down the gain is exactly 0, so the drawn line is flat.
float gainOf (float levelDb) noexcept { return levelDb > -100.0f ? std::pow (10.0f, levelDb / 20.0f) : 0.0f; }

// The square root keeps quiet signals visible: a gain of 0.01 still fills 0.12 of the room. Full
// height is reached at a gain of about 0.69, with 8 pixels left free above and below.
float amplitude (float height, float gain) noexcept
{
    return (height / 2.0f - 8.0f) * std::min (1.2f * std::sqrt (gain), 1.0f);
}

// While on, the seed changes 30 times a second, so the noise moves at that pace however often the
// scene repaints. While off it is constant and the noise stands still.
juce::int64 seed (double seconds, bool on) noexcept { return on ? (juce::int64) (seconds * 30.0) : 7; }

// The sweep ignores the frequency and packs 117 cycles into the width, ever closer to the right. A
// sine shows a hundredth of its frequency as cycles: 1000 Hz draws 10.
float toneValue (Kind kind, double t, float frequencyHz) noexcept
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    if (kind == Kind::sweep)
        return (float)std::sin ((std::pow (40.0, t) - 1.0) * 3.0 * twoPi);
    return (float)std::sin (t * twoPi * (double)frequencyHz * 0.01);
}
} // namespace signalscene

namespace rotorscene
{
void advance (Angles& angles, double seconds, float rateHz) noexcept
{
    // The limits keep the rotors from leaping after a long gap between repaints and from turning
    // back if the time does. lastTime takes the full new time, so a gap is not made up later.
    const auto dt = juce::jlimit (0.0, 0.2, seconds - angles.lastTime);
    angles.lastTime = seconds;
    angles.rateHz = rateHz;
    const auto turn = juce::MathConstants<double>::twoPi * (double)rateHz * dt;
    angles.hornAngle += turn;
    // The drum turns against the horn and slower: 1 Hz over 0.1 seconds moves the horn by 0.63
    // radians and the drum by -0.53.
    angles.drumAngle -= 0.85 * turn;
}
} // namespace rotorscene

std::unique_ptr<ParamScene> makeStereoScene (juce::AudioProcessorValueTreeState& state, const juce::String& widthId,
                                             std::function<float()> correlation)
{
    auto* width = sceneParameter (state, widthId);

    ParamScene::Config config;
    // The null second axis leaves vertical dragging without a parameter.
    config.axesAt = [width] (juce::Point<float>) { return ParamScene::Axes { width, nullptr }; };
    config.hint = juce::translate ("Drag sideways: width");
    config.draw =
        [width, correlation = std::move (correlation)] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        const auto f = width != nullptr ? stereoscene::widthFraction (plainValue (*width)) : 1.0f;
        const auto a = stereoscene::halfAngle (f);
        // Without a meter function the bar shows full correlation. The clamp keeps the bar within
        // its track.
        const auto c = correlation ? juce::jlimit (-1.0f, 1.0f, correlation()) : 1.0f;
        const auto cx = x + w / 2.0f, cy = bottom - 22.0f, r = std::min (w / 2.0f - 20.0f, h - 30.0f);
        const auto bx = x + 40.0f, by = bottom - 12.0f, bw = w - 80.0f;

        juce::Path arcs;
        // The last argument starts a new sub-path, so no line joins the two arcs. The inner arc
        // spans 45 degrees to each side, the opening that belongs to 100 percent width.
        arcs.addCentredArc (cx, cy, r, r, 0.0f, -pi / 2.0f, pi / 2.0f, true);
        arcs.addCentredArc (cx, cy, r / 2.0f, r / 2.0f, 0.0f, -pi / 4.0f, pi / 4.0f, true);
        g.setColour (theme::gridBar);
        g.strokePath (arcs, juce::PathStrokeType (1.0f));

        fillAndStroke (g, wedge (cx, cy, r, -a, a), theme::accent, 0.35f);

        label (g, "L", { cx - r - 18.0f, cy - 7.0f, 14.0f, 14.0f }, juce::Justification::centred, theme::textSecondary);
        label (g, "R", { cx + r + 4.0f, cy - 7.0f, 14.0f, 14.0f }, juce::Justification::centred, theme::textSecondary);
        label (g, stereoscene::widthText (f), { x, y, w, 13.0f }, juce::Justification::topRight, theme::textPrimary);

        g.setColour (theme::gridBar);
        g.fillRoundedRectangle (bx, by, bw, 6.0f, 3.0f);
        // The bar grows from the middle: a correlation of -0.5 ends a quarter of the track to the
        // left.
        const auto mid = bx + bw / 2.0f, end = mid + c * bw / 2.0f;
        g.setColour (c < 0.0f ? theme::meterClip : theme::meterLow);
        // The left edge is the smaller end and the width is made positive, so one call serves both
        // directions.
        g.fillRoundedRectangle (std::min (mid, end), by, std::abs (end - mid), 6.0f, 3.0f);
        label (g, "-1", { bx - 26.0f, by - 4.0f, 22.0f, 14.0f }, juce::Justification::centredRight,
               theme::textSecondary);
        label (g, "+1", { bx + bw + 4.0f, by - 4.0f, 22.0f, 14.0f }, juce::Justification::centredLeft,
               theme::textSecondary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makeCrushScene (juce::AudioProcessorValueTreeState& state, const juce::String& bitsId,
                                            const juce::String& rateId)
{
    auto* bits = sceneParameter (state, bitsId);
    auto* rate = sceneParameter (state, rateId);

    ParamScene::Config config;
    config.axesAt = [bits, rate] (juce::Point<float>) { return ParamScene::Axes { rate, bits }; };
    config.hint = juce::translate ("Drag sideways: sample rate, up or down: bits");
    config.draw = [bits, rate] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto b = bits != nullptr ? plainValue (*bits) : 8.0f;
        const auto hz = rate != nullptr ? plainValue (*rate) : 48000.0f;
        // The fallback of 128 matches the 8 bits shown in the caption when there is no parameter.
        const auto q = bits != nullptr ? crushscene::levels (b) : 128.0;
        const auto s = crushscene::steps (hz);
        // Screen y grows downwards, so the curves subtract the amplitude from the middle line.
        const auto midY = y + h / 2.0f, amp = h / 2.0f - 10.0f;

        beatGrid (g, x, y, w, h, 8);

        juce::Path clean, held;
        for (int i = 0; i <= (int)w; ++i)
        {
            const auto t = (double)i / (double)w;
            // Two cycles over the width, as in heldValue, so the clean curve lies exactly behind
            // the stepped one.
            addPoint (clean, i == 0,
                      { x + (float)i, midY - amp * (float)std::sin (2.0 * juce::MathConstants<double>::twoPi * t) });
            addPoint (held, i == 0, { x + (float)i, midY - amp * crushscene::heldValue (t, s, q) });
        }
        g.setColour (theme::textDisabled);
        g.strokePath (clean, juce::PathStrokeType (1.0f));
        g.setColour (theme::accent);
        g.strokePath (held, juce::PathStrokeType (1.8f));

        label (g, crushscene::caption (b, hz), { x, y, w, 13.0f }, juce::Justification::topRight, theme::textPrimary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makeTransientScene (juce::AudioProcessorValueTreeState& state, const juce::String& attackId,
                                                const juce::String& sustainId)
{
    auto* attack = sceneParameter (state, attackId);
    auto* sustain = sceneParameter (state, sustainId);

    ParamScene::Config config;
    // The point's horizontal share decides which of the two parameters a vertical drag changes; a
    // sideways drag has none.
    config.axesAt = [attack, sustain] (juce::Point<float> at) {
        return ParamScene::Axes { nullptr, transientscene::grabsAttack (at.x) ? attack : sustain };
    };
    config.hint = juce::translate ("Drag up or down: left attack, right sustain");
    config.draw = [attack, sustain] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        const auto a = attack != nullptr ? plainValue (*attack) : 0.0f;
        const auto s = sustain != nullptr ? plainValue (*sustain) : 0.0f;
        const auto ga = attack != nullptr ? transientscene::gain (a) : 1.0f;
        const auto gs = sustain != nullptr ? transientscene::gain (s) : 1.0f;

        beatGrid (g, x, y, w, h, 10);
        g.setColour (theme::gridBar);
        g.fillRect (x + 0.3f * w, y, 1.0f, h);

        // Traces the envelope from the bottom left corner with a point at every second pixel; h -
        // 6 leaves a small gap above the peak.
        const auto curve = [&] (float g1, float g2)
        {
            juce::Path path;
            path.startNewSubPath (x, bottom);
            for (int i = 0; i <= (int)w; i += 2)
                path.lineTo (x + (float)i, bottom - transientscene::envelope ((float)i / w, g1, g2) * (h - 6.0f));
            return path;
        };

        g.setColour (theme::textDisabled);
        // Gains of 1 give the unshaped envelope as a reference, drawn first so that the shaped
        // curve lies on top.
        g.strokePath (curve (1.0f, 1.0f), juce::PathStrokeType (1.0f));

        const auto shaped = curve (ga, gs);
        // Only the copy is closed along the bottom; stroking that one would also outline the right
        // edge and the baseline.
        auto filled = shaped;
        filled.lineTo (x + w, bottom);
        filled.closeSubPath();
        g.setColour (theme::accent.withAlpha (0.3f));
        g.fillPath (filled);
        g.setColour (theme::accent);
        g.strokePath (shaped, juce::PathStrokeType (1.8f));

        label (g, juce::translate ("Attack") + "  " + rounded (a) + " %", { x, y, std::max (0.3f * w, 0.0f), 13.0f },
               juce::Justification::centred, theme::textPrimary);
        label (g, juce::translate ("Sustain") + "  " + rounded (s) + " %",
               { x + 0.3f * w, y, std::max (0.7f * w, 0.0f), 13.0f }, juce::Justification::centred, theme::textPrimary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makePitchScene (juce::AudioProcessorValueTreeState& state, const juce::String& semitonesId,
                                            const juce::String& centsId)
{
    auto* semitones = sceneParameter (state, semitonesId);
    auto* cents = sceneParameter (state, centsId);

    ParamScene::Config config;
    config.axesAt = [semitones, cents] (juce::Point<float>) { return ParamScene::Axes { semitones, cents }; };
    config.hint = juce::translate ("Drag sideways: semitones, up or down: cents");
    config.draw = [semitones, cents] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        // Both parameters add up in semitones: 3 semitones and 50 cents give 3.5.
        const auto d = (semitones != nullptr ? plainValue (*semitones) : 0.0f) +
                       (cents != nullptr ? plainValue (*cents) : 0.0f) / 100.0f;
        const auto yb = y + h - 24.0f;
        // Maps -24..24 onto the width with 12 pixels free at each side, so 0 lands in the middle.
        // The sum with cents is not clamped, and a little more than 24 runs into that margin.
        const auto pos = [x, w] (float v) { return x + 12.0f + (v + 24.0f) * (w - 24.0f) / 48.0f; };

        for (int k = -24; k <= 24; ++k)
        {
            const auto px = pos ((float)k);
            // The octaves at -24, -12, 0, 12 and 24 get a tall line and a number; the fifths in
            // the other branch fall on -17, -5, 7 and 19.
            if (k % 12 == 0)
            {
                g.setColour (theme::gridBar.brighter (0.3f));
                g.fillRect (px - 0.5f, yb - 26.0f, 1.0f, 26.0f);
                label (g, pitchscene::markText (k), { px - 20.0f, yb + 2.0f, 40.0f, 12.0f },
                       juce::Justification::centred, theme::textSecondary);
            }
            else
            {
                // A fifth above each octave stands out; the other ticks reach below the baseline.
                const auto fifth = ((k - 7) % 12 + 12) % 12 == 0;
                g.setColour (theme::gridBar);
                g.fillRect (px - 0.5f, fifth ? yb - 16.0f : yb - 9.0f, 1.0f, 16.0f);
            }
        }

        // The dot for the unshifted pitch comes first, so the larger accent marker covers it when
        // the shift is 0.
        g.setColour (theme::textSecondary);
        g.fillEllipse (pos (0.0f) - 5.0f, yb - 44.0f, 10.0f, 10.0f);
        g.setColour (theme::accent);
        g.drawLine (pos (0.0f), yb - 39.0f, pos (d), yb - 39.0f, 2.0f);
        g.fillEllipse (pos (d) - 7.0f, yb - 46.0f, 14.0f, 14.0f);

        label (g, pitchscene::caption (d), { x, y, w, 13.0f }, juce::Justification::topRight, theme::textPrimary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makeSignalScene (juce::AudioProcessorValueTreeState& state, const juce::String& typeId,
                                             const juce::String& frequencyId, const juce::String& levelId,
                                             const juce::String& onId)
{
    auto* type = sceneParameter (state, typeId);
    auto* frequency = sceneParameter (state, frequencyId);
    auto* level = sceneParameter (state, levelId);
    auto* on = sceneParameter (state, onId);

    ParamScene::Config config;
    config.axesAt = [frequency, level] (juce::Point<float>) { return ParamScene::Axes { frequency, level }; };
    config.hint = juce::translate ("Drag sideways: frequency, up or down: level");
    config.draw = [type, frequency, level, on] (juce::Graphics& g, juce::Rectangle<float> area, double seconds)
    {
        using signalscene::Kind;
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto kind = type != nullptr ? signalscene::kindOf (plainValue (*type)) : Kind::sine;
        const auto levelDb = level != nullptr ? plainValue (*level) : -18.0f;
        // The fallback is the gain of -18 dB, the level assumed above: -18 / 20 = -0.9.
        const auto gain = level != nullptr ? signalscene::gainOf (levelDb) : std::pow (10.0f, -0.9f);
        // Without an on parameter the scene counts as off and is drawn greyed with a still
        // waveform.
        const auto isOn = on != nullptr && plainValue (*on) > 0.5f;
        const auto hz = frequency != nullptr ? plainValue (*frequency) : 1000.0f;
        const auto midY = y + h / 2.0f, amp = signalscene::amplitude (h, gain);

        beatGrid (g, x, y, w, h, 8);

        // Made anew for each repaint from the seed alone, so repaints within the same thirtieth of
        // a second show the same noise.
        juce::Random random (signalscene::seed (seconds, isOn));
        const auto isNoise = kind == Kind::whiteNoise || kind == Kind::pinkNoise;
        juce::Path wave;
        // Noise takes a point at every second pixel, while a tone needs each pixel to keep its
        // narrow cycles.
        for (int i = 0; i <= (int)w; i += isNoise ? 2 : 1)
        {
            float v;
            if (kind == Kind::pinkNoise)
            {
                // The sum of two random numbers gathers around the middle and stays within 0.6, so
                // it looks calmer than white noise. It is only a look; no spectrum is shaped.
                const auto r1 = random.nextFloat();
                v = (r1 + random.nextFloat() - 1.0f) * 0.6f;
            }
            else if (kind == Kind::whiteNoise)
                v = 2.0f * random.nextFloat() - 1.0f;
            else
                v = signalscene::toneValue (kind, (double)i / (double)w, hz);
            addPoint (wave, i == 0, { x + (float)i, midY - amp * v });
        }
        g.setColour (isOn ? theme::accent : theme::textDisabled);
        g.strokePath (wave, juce::PathStrokeType (1.5f));

        label (g, isOn ? juce::String (levelDb, 1) + " dB" : juce::translate ("off"), { x, y, w, 13.0f },
               juce::Justification::topRight, theme::textPrimary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makeRotorScene (std::function<float()> rateHz)
{
    ParamScene::Config config;
    // The shared pointer keeps the angles alive between repaints, leaves the lambda copyable and
    // lets it change them without being mutable.
    config.draw = [angles = std::make_shared<rotorscene::Angles>(),
                   rateHz = std::move (rateHz)] (juce::Graphics& g, juce::Rectangle<float> area, double seconds)
    {
        // Runs once per repaint, before either rotor is drawn, so both show the same moment.
        // Without a rate function the rotors stand still.
        rotorscene::advance (*angles, seconds, rateHz ? rateHz() : 0.0f);

        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        // The smaller of the two limits wins, so both circles fit side by side and leave room for
        // the names below.
        const auto r = std::min (w / 4.0f - 20.0f, h / 2.0f - 12.0f);
        const auto cy = y + h / 2.0f - 4.0f;

        const auto rotor = [&] (float cx, float halfWidth, double angle, juce::Colour colour, const char* name)
        {
            g.setColour (theme::gridBar);
            g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.5f);
            // The angle shifts both edges of the wedge, which turns it without changing its
            // opening.
            fillAndStroke (g, wedge (cx, cy, r, -halfWidth + (float)angle, halfWidth + (float)angle), colour, 0.45f);
            g.setColour (colour);
            g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
            label (g, juce::translate (name), { cx - 60.0f, cy + r + 1.0f, 120.0f, 12.0f },
                   juce::Justification::centred, theme::textSecondary);
        };
        // The horn's wedge opens about 20 degrees to each side of its angle and the drum's about
        // 52.
        rotor (x + 0.3f * w, 0.35f, angles->hornAngle, theme::accent, "Horn");
        rotor (x + 0.7f * w, 0.9f, angles->drumAngle, theme::meterMid, "Drum");

        label (g, juce::String (angles->rateHz, 1) + " Hz", { x, y, w, 13.0f }, juce::Justification::topRight,
               theme::textPrimary);
    };

    auto scene = std::make_unique<ParamScene> (std::move (config));
    // There is nothing to drag here, so the scene shows the ordinary pointer.
    scene->setMouseCursor (juce::MouseCursor::NormalCursor);
    return scene;
}

} // namespace nq::plugins::ui
