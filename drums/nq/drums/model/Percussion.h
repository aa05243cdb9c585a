/*
 * Plays a struck rigid body through a contact pool and a five-mode bank, both fed from one catalog
 * row. configure retunes the bank at once, strike varies each stroke around those settings from
 * the random state, and render adds to the buffers while the instrument is active.
 */
#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitInstrument.h"
#include "nq/drums/model/StickContact.h"

#include "nq/dsp/modal/ModalBank.h"

#include <array>

namespace nq::drums
{
/** Cowbells, wood block, claves and agogo: a stick against a rigid body ringing five catalog modes. */
class Percussion final : public KitInstrument
{
public:
    void prepare (double sampleRate) override;
    void reset() override;
    void setKernelPath (dsp::modal::KernelPath path) noexcept override { bank.setKernelPath (path); }
    void configure (const PieceSettings& settings) override;
    void strike (const Strike& strike) override;
    void render (const PieceBuffers& buffers, int numSamples) override;
    bool isActive() const override { return active; }

    const PercModel& getModel() const noexcept { return *model; }
    /** The modes last handed to the bank. */
    const std::array<dsp::modal::Mode, 5>& getModes() const noexcept { return modes; }
    void seed (std::uint32_t state) noexcept
    {
        // A xorshift generator never leaves zero, so zero becomes 1. Forgetting the kept start
        // lets the next prepare take this seed instead of putting the old one back.
        randomState = state == 0 ? 1u : state;
        randomStart.forget();
    }

private:
    void rebuild (double position) noexcept;
    double random() noexcept;

    double sampleRate = 48000.0;
    bool configured = false;
    bool active = false;
    PieceSettings settings;
    const PercModel* model = percModels().data();
    dsp::modal::ModalBank bank;
    std::array<dsp::modal::Mode, 5> modes {};
    ContactPool contacts;
    std::uint32_t randomState = 0x51ED270Bu;
    RandomStart randomStart;
};
} // namespace nq::drums
