/*
 * Builds three ready-made ParamScenes: echoes, a reverb decay and a modulation wave. Each factory
 * looks its parameters up once and captures the raw pointers in the `axesAt` and `draw` callbacks,
 * so the value tree must outlive the scene. `draw` reads the current values at every paint and
 * keeps nothing between paints, so automation shows without listeners. A missing parameter is
 * replaced by a fixed value or its part of the picture is left out.
 */
#include "nq/plugins/ui/TimeScenes.h"

#include "nq/plugins/ui/SceneLabel.h"
#include "nq/plugins/ui/SceneParameters.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace echoscene
{
float spanSeconds (float leftSeconds) noexcept { return juce::jlimit (0.4f, 8.0f, leftSeconds * 7.5f); }

// Lists the echoes that fit the span, each `feedback` times the level of the one before. A mix of
// 0.5 with feedback 0.5 gives 0.5, 0.25, 0.125, 0.0625 and 0.03125, then stops because 0.0156 is
// under 0.02. The cap of 40 ends the loop when feedback is 1 or more and the level never falls.
std::vector<Tap> taps (float t, float r, float feedback, float mix, bool pingPong)
{
    const auto span = spanSeconds (t);
    std::vector<Tap> result;
    auto a = mix;

    for (int j = 1; j <= 40 && a > 0.02f; ++j, a *= feedback)
    {
        // With ping-pong odd repeats go left and even ones right; without it each repeat is on
        // both sides.
        const auto drawLeft = !pingPong || j % 2 == 1;
        const auto drawRight = !pingPong || j % 2 == 0;
        if (drawLeft && (float)j * t <= span)
            result.push_back ({ (float)j * t, a, true });
        // The span follows the left time only, so a longer right time loses its late repeats
        // first.
        if (drawRight && (float)j * r <= span)
            result.push_back ({ (float)j * r, a, false });
    }

    return result;
}
} // namespace echoscene

namespace decayscene
{
float highsFraction (float dampingHz) noexcept
{
    // Logarithmic in frequency: 1 kHz gives 0.25, about 4.47 kHz gives 0.625 and 20 kHz gives 1.
    return juce::jlimit (0.25f, 1.0f, 0.25f + 0.75f * std::log (dampingHz / 1000.0f) / std::log (20.0f));
}
} // namespace decayscene

namespace lfoscene
{
float waveValue (int shape, double phase) noexcept
{
    // floor rather than truncation also wraps negative phases forwards: -0.25 becomes 0.75.
    const auto frac = (float)(phase - std::floor (phase));
    switch (shape)
    {
        // The triangle starts at -1, peaks at +1 in mid-cycle and returns; the sine below starts
        // at 0.
        case 1: return 1.0f - 4.0f * std::abs (frac - 0.5f);
        case 2: return frac < 0.5f ? 1.0f : -1.0f;
        default: return std::sin (juce::MathConstants<float>::twoPi * frac);
    }
}

// Slow rates get a second decimal, so 0.5 reads "0.50 Hz" and 2 reads "2.0 Hz".
juce::String rateText (float hz) { return juce::String (hz, hz < 1.0f ? 2 : 1) + " Hz"; }
} // namespace lfoscene

std::unique_ptr<ParamScene> makeEchoScene (juce::AudioProcessorValueTreeState& state, EchoOptions options)
{
    auto* time = sceneParameter (state, options.timeId);
    auto* sync = sceneParameter (state, options.syncId);
    auto* note = sceneParameter (state, options.noteId);
    auto* feedback = sceneParameter (state, options.feedbackId);
    auto* pingPong = sceneParameter (state, options.pingPongId);
    auto* rightTime = sceneParameter (state, options.rightTimeId);
    auto* mix = sceneParameter (state, options.mixId);

    ParamScene::Config config;
    config.axesAt = [time, sync, note, feedback] (juce::Point<float>) {
        // Sync is read at the press, so sideways drags move the note value while it is on and the
        // free time otherwise. With sync on and no note parameter, sideways does nothing.
        return ParamScene::Axes { sync != nullptr && plainValue (*sync) > 0.5f ? note : time, feedback };
    };
    config.hint = juce::translate ("Drag sideways: time, up or down: feedback");
    config.draw = [delaySeconds = options.delaySeconds, feedback, pingPong, rightTime,
                   mix] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        const auto t = delaySeconds ? std::max (delaySeconds(), 0.001f) : 0.3f;
        // The right time is a percentage of the left: 150 with 0.3 s gives 0.45 s.
        const auto r = rightTime != nullptr ? t * plainValue (*rightTime) / 100.0f : t;
        // Allows feedback above 100 %, so the drawn repeats can grow as well as fade.
        const auto fb = feedback != nullptr ? juce::jlimit (0.0f, 1.2f, plainValue (*feedback) / 100.0f) : 0.3f;
        const auto a0 = mix != nullptr ? juce::jlimit (0.0f, 1.0f, plainValue (*mix) / 100.0f) : 1.0f;
        const auto pingPongOn = pingPong != nullptr && plainValue (*pingPong) > 0.5f;
        const auto span = echoscene::spanSeconds (t);
        // Each half gives up 14 px of bar height to make room for the captions at the top and
        // bottom.
        const auto midY = y + h / 2.0f, barH = h / 2.0f - 14.0f, x0 = x + 10.0f, width = w - 20.0f;
        const auto xOf = [&] (float seconds) { return x0 + seconds * width / span; };

        g.setColour (theme::gridBar);
        g.fillRect (x, midY - 0.5f, w, 1.0f);
        label (g, "L", { x, y, w, 13.0f }, juce::Justification::topLeft, theme::textSecondary);
        label (g, "R", { x, bottom - 26.0f, w, 13.0f }, juce::Justification::bottomLeft, theme::textSecondary);
        g.setColour (theme::textPrimary);
        g.fillRoundedRectangle (x0 - 2.5f, midY - barH, 5.0f, 2.0f * barH, 2.0f);

        for (const auto& tap : echoscene::taps (t, r, fb, a0, pingPongOn))
        {
            // Levels of 1 and above skip the formula, which would exceed an alpha of 1. A level of
            // 0.5 gives 0.675.
            g.setColour (tap.level < 1.0f ? theme::accent.withAlpha (0.35f + 0.65f * tap.level) : theme::accent);
            // The square root keeps faint repeats visible: a level of 0.25 is still drawn at half
            // height.
            const auto hb = std::sqrt (std::min (tap.level, 1.0f)) * barH;
            // Left echoes rise from the middle line and right ones hang below it.
            g.fillRoundedRectangle (xOf (tap.seconds) - 3.0f, tap.left ? midY - hb : midY, 6.0f, hb, 2.0f);
        }

        label (g, juce::String (juce::roundToInt (t * 1000.0f)) + " ms", { xOf (t) - 40.0f, y, 80.0f, 13.0f },
               juce::Justification::centred, theme::textPrimary);
        label (g, juce::String (span, 1) + " s", { x, bottom - 26.0f, w, 13.0f }, juce::Justification::bottomRight,
               theme::textSecondary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makeDecayScene (juce::AudioProcessorValueTreeState& state, DecayOptions options)
{
    auto* preDelay = sceneParameter (state, options.preDelayId);
    auto* decay = sceneParameter (state, options.decayId);
    auto* damping = sceneParameter (state, options.dampingId);
    auto* early = sceneParameter (state, options.earlyId);
    auto* mix = sceneParameter (state, options.mixId);

    ParamScene::Config config;
    config.axesAt = [preDelay, decay, mix] (juce::Point<float> at) {
        // The leftmost 15 % of the plot grabs the pre-delay; without a decay parameter the whole
        // width does.
        return ParamScene::Axes { at.x < 0.15f || decay == nullptr ? preDelay : decay, mix };
    };
    config.hint = decay != nullptr ? juce::translate ("Drag sideways: decay (far left: pre-delay), up or down: mix")
                                   : juce::translate ("Drag sideways: pre-delay, up or down: mix");
    config.draw = [preDelay, decay, damping, early, mix] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        const auto pre = preDelay != nullptr ? plainValue (*preDelay) / 1000.0f : 0.0f;
        const auto dec = decay != nullptr ? plainValue (*decay) : 2.0f;
        // The floor of 0.05 keeps the logarithm finite at zero mix and limits the drop to about 26
        // dB, so the tail stays visible.
        const auto m = mix != nullptr ? juce::jlimit (0.05f, 1.0f, plainValue (*mix) / 100.0f) : 1.0f;
        const auto mixDb = 20.0f * std::log10 (m);
        // Leaves some space after the tail and shows at least one second: a 2 s decay after 0.1 s
        // gives 2.415 s.
        const auto span = std::max (1.15f * (dec + pre), 1.0f);
        const auto xOf = [&] (float seconds) { return x + w * seconds / span; };
        const auto yOf = [&] (float n) { return y + h * juce::jlimit (0.0f, 1.0f, n); };
        // The plot height stands for 60 dB. At full mix the peak lies 4 dB below the top; at the 5
        // % floor it lies about 30 dB down, half way.
        const auto xs = xOf (pre), xe = xOf (pre + dec), yPeak = yOf ((4.0f - mixDb) / 60.0f);

        g.setColour (theme::gridBeat);
        for (int j = 1; j <= 7; ++j)
            g.fillRect (x + (float)j * w / 8.0f, y, 1.0f, h);
        for (int k = 1; k <= 5; ++k)
            g.fillRect (x, y + (float)k * h / 6.0f, w, 1.0f);

        juce::Path tail;
        tail.startNewSubPath (xs, bottom);
        tail.lineTo (xs, yPeak);
        // An exponential decay is a straight line in dB, so two points are enough.
        tail.lineTo (xe, bottom);
        tail.closeSubPath();
        g.setColour (theme::accent.withAlpha (0.4f));
        g.fillPath (tail);
        g.setColour (theme::accent);
        g.drawLine (xs, yPeak, xe, bottom, 1.5f);

        if (damping != nullptr)
        {
            // The highs start at the same peak but reach the bottom sooner: a fraction of 0.625 of
            // a 2 s decay ends 1.25 s after the pre-delay.
            const auto f = decayscene::highsFraction (plainValue (*damping));
            g.setColour (theme::meterMid.withAlpha (0.9f));
            g.drawLine (xs, yPeak, xOf (pre + f * dec), bottom, 1.2f);
            label (g, juce::translate ("Highs"),
                   { xOf (pre + f * dec / 2.0f) - 70.0f, yOf ((64.0f - mixDb) / 120.0f) - 2.0f, 66.0f, 13.0f },
                   juce::Justification::centredRight, theme::meterMid);
        }

        if (early != nullptr)
        {
            static constexpr float times[] = { 0.008f, 0.019f, 0.027f, 0.041f, 0.056f, 0.073f };
            const auto e = plainValue (*early) / 100.0f;
            g.setColour (theme::meterLow.withAlpha (0.9f));
            for (int k = 0; k < 6; ++k)
            {
                // Each bar starts 2.5 dB lower than the one before, and the early level lowers all
                // of them by up to 24 dB. At 50 % and full mix the first top is at 15 dB, a
                // quarter of the way down.
                const auto top = yOf ((3.0f + 2.5f * (float)k + 24.0f * (1.0f - e) - mixDb) / 60.0f);
                g.fillRect (xOf (pre + times[k]) - 1.0f, top, 2.0f, bottom - top);
            }
        }

        g.setColour (theme::textPrimary);
        // Marks time zero; the gap from here to the tail is the pre-delay.
        g.fillRoundedRectangle (x, y, 4.0f, h, 2.0f);

        if (decay != nullptr)
            label (g, juce::String (dec, 2) + " s", { xe - 70.0f, bottom - 46.0f, 66.0f, 13.0f },
                   juce::Justification::centredRight, theme::textPrimary);
        if (pre > 0.001f)
            label (g, juce::String (juce::roundToInt (pre * 1000.0f)) + " ms", { x + 8.0f, y, 80.0f, 13.0f },
                   juce::Justification::centredLeft, theme::textSecondary);
        label (g, "-60 dB", { x, bottom - 26.0f, w, 13.0f }, juce::Justification::bottomLeft, theme::textSecondary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

std::unique_ptr<ParamScene> makeLfoScene (juce::AudioProcessorValueTreeState& state, LfoOptions options)
{
    auto* rate = sceneParameter (state, options.rateId);
    auto* depth = sceneParameter (state, options.depthId);
    auto* shape = sceneParameter (state, options.shapeId);
    auto* stereo = sceneParameter (state, options.stereoId);

    ParamScene::Config config;
    config.axesAt = [rate, depth] (juce::Point<float>) { return ParamScene::Axes { rate, depth }; };
    // A null rate leaves sideways drags without effect, so the hint then names only the depth.
    config.hint = rate != nullptr ? juce::translate ("Drag sideways: rate, up or down: depth")
                                  : juce::translate ("Drag up or down: depth");
    config.draw = [rateHz = options.rateHz, caption = options.caption, rate, depth, shape,
                   stereo] (juce::Graphics& g, juce::Rectangle<float> area, double seconds)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        // The callback wins over the rate parameter, and 1 Hz is used when there is neither. The
        // floor of 0.01 keeps the wave moving.
        auto hz = 1.0f;
        if (rateHz)
            hz = std::max (rateHz(), 0.01f);
        else if (rate != nullptr)
            hz = std::max (plainValue (*rate), 0.01f);
        const auto d = depth != nullptr ? juce::jlimit (0.0f, 1.0f, plainValue (*depth) / 100.0f) : 0.5f;
        const auto kind = shape != nullptr ? juce::roundToInt (plainValue (*shape)) : 0;
        // Full stereo shifts the second curve by half a cycle, which puts the two channels in
        // opposition.
        const auto offset = stereo != nullptr ? 0.5f * juce::jlimit (0.0f, 1.0f, plainValue (*stereo) / 100.0f) : 0.0f;
        const auto midY = y + h / 2.0f, amp = (h / 2.0f - 12.0f) * d;
        // Wrapped because a float loses fine time steps as it grows, which would make the motion
        // jerky in a long-open scene.
        const auto now = (float)std::fmod (seconds, 1000.0);

        const auto curve = [&] (float p, juce::Colour colour)
        {
            juce::Path path;
            for (int k = 0; k <= (int)w; k += 2)
            {
                // The width covers the last two seconds, from now - 2 at the left to now at the
                // right, so the wave scrolls left and 2 Hz shows four cycles.
                const auto phase = (2.0 * k / w + now - 2.0) * hz + p;
                const juce::Point<float> point (x + (float)k, midY - amp * lfoscene::waveValue (kind, phase));
                if (k == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (1.8f));
            // Same phase as the curve's right edge, so the dot rides on the present value.
            const auto dotY = midY - amp * lfoscene::waveValue (kind, (double)now * hz + p);
            g.fillEllipse (x + w - 5.0f, dotY - 5.0f, 10.0f, 10.0f);
        };

        g.setColour (theme::gridBeat);
        for (int j = 1; j <= 7; ++j)
            g.fillRect (x + (float)j * w / 8.0f, y, 1.0f, h);
        for (int k = 1; k <= 3; ++k)
            g.fillRect (x, y + (float)k * h / 4.0f, w, 1.0f);
        g.setColour (theme::gridBar);
        g.fillRect (x, midY - 0.5f, w, 1.0f);

        // Drawn first so that the main curve stays on top where they cross; a negligible offset
        // would only hide behind it.
        if (offset > 0.001f)
            curve (offset, theme::meterMid);
        curve (0.0f, theme::accent);

        label (g, caption, { x, y, w, 13.0f }, juce::Justification::topLeft, theme::textSecondary);
        label (g, lfoscene::rateText (hz), { x, y, w, 13.0f }, juce::Justification::topRight, theme::textPrimary);
        if (offset > 0.001f)
            label (g, "L / R", { x, bottom - 26.0f, w, 13.0f }, juce::Justification::bottomLeft, theme::textSecondary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

} // namespace nq::plugins::ui
