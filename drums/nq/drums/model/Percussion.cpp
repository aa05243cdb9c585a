/*
 * Strikes a stick against a rigid body and feeds the contact force to a bank of five decaying
 * modes, whose output is added to the close and far buffers. rebuild turns the settings and a
 * strike position into modes; prepare, a changed configure and each stroke run it. strike then
 * starts the contact, and render works until both the contact and the bank have died away.
 */
#include "nq/drums/model/Percussion.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
constexpr double twoPi = 6.283185307179586;
const ContactSurface rigidBody { 200000.0, 0.15, 30.0 };
} // namespace

double Percussion::random() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toUnitDouble (randomState);
}

void Percussion::prepare (double newSampleRate)
{
    randomStart.restart (randomState); // the same strokes after a preparation vary alike
    sampleRate = newSampleRate;
    bank.prepare (sampleRate, 5);
    contacts.prepare (sampleRate);
    configured = true;
    model = &percModels()[clampIndex (settings.model, percModels().size())];
    rebuild (settings.strike);
}

void Percussion::reset()
{
    bank.reset();
    contacts.reset();
    active = false;
}

void Percussion::configure (const PieceSettings& s)
{
    // An unchanged call leaves the bank as the last stroke set it, with its varied position and
    // muted decays. A setting newly used in this class has to join the comparison.
    if (configured && s.model == settings.model && s.tune == settings.tune && s.decay == settings.decay &&
        s.strike == settings.strike && s.variation == settings.variation)
        return;
    settings = s;
    configured = true;
    model = &percModels()[clampIndex (settings.model, percModels().size())];
    rebuild (settings.strike);
}

void Percussion::rebuild (double position) noexcept
{
    const double pitch = std::exp2 (settings.tune / 12.0);
    double sum = 0.0;
    for (std::size_t k = 0; k < modes.size(); ++k)
    {
        const double f = model->fundamental * model->ratios[k] * pitch;
        modes[k] = { f, 6.91 / (settings.decay * model->decays[k]),
                     (1.0 + 0.3 * static_cast<double> (k) * position) * model->amplitudes[k],
                     static_cast<float> (std::sqrt (f / 1000.0)), 0.0f };
        sum += std::abs (modes[k].gain * modes[k].inputGain) / (twoPi * f);
    }
    // Makes the gain products over 2 pi f sum to 1 whatever the row or position: a sum of 4
    // quarters each gain. A zero sum gives zero gains, not a division by zero.
    const double scale = sum > 0.0 ? 1.0 / sum : 0.0;
    for (auto& mode : modes)
        mode.gain = static_cast<float> (mode.gain * scale);
    bank.setModes (modes);
}

void Percussion::strike (const Strike& stroke)
{
    // One draw moves place and speed together: variation 1 and a draw of 0.75 give c = 0.25, so
    // the stroke lands 0.05 further along and 2.5% faster.
    const double c = settings.variation * (random() - 0.5);
    const double base = stroke.position >= 0.0f ? stroke.position : settings.strike;
    rebuild (std::clamp (base + 0.2 * c, 0.0, 1.0));
    // Must follow rebuild, which hands the bank the full decays again. Only the bank gets the
    // faster rates (5 becomes 60); modes keeps the unmuted ones.
    if (stroke.articulation == Articulation::muted)
        for (std::size_t k = 0; k < modes.size() && k < bank.size(); ++k)
            bank.setDecay (k, 30.0 + 6.0 * modes[k].decay);
    contacts.start (stickData (model->stick), rigidBody, (1.0 + 0.1 * c) * stroke.speed);
    active = true;
}

void Percussion::render (const PieceBuffers& buffers, int numSamples)
{
    if (!active)
        return;
    // Chunks through the bank's vector loops: driven while the stick touches, free once it has left.
    constexpr int chunk = 64;
    float force[chunk], out[chunk], tap[chunk];
    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        const int n = std::min (chunk, numSamples - offset);
        const auto count = static_cast<std::size_t> (n);
        if (contacts.isActive())
        {
            // A contact that ends inside a chunk is still stepped to the chunk's end; the free
            // path starts with the next chunk.
            for (int j = 0; j < n; ++j)
                force[j] = contacts.step();
            bank.renderDriven (force, out, tap, count);
        }
        else
        {
            std::fill_n (out, n, 0.0f);
            bank.renderBlock (std::span<float> (out, count), {});
        }
        for (int j = 0; j < n; ++j)
        {
            const float y = 2.0f * out[j];
            buffers.close[offset + j] += y;
            buffers.far[offset + j] += y;
        }
    }
    active = contacts.isActive() || bank.outputEnergy() > 1e-12f;
}
} // namespace nq::drums
