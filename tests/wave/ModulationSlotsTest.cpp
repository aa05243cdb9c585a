/*
 * Drives the modulation slots of a WaveProcessor through its public calls and checks which slot
 * index each one yields. There are sixteen slots, and an addition takes the lowest free one or the
 * slot already holding the same pair. A test starts from a new processor, so its expected indices
 * follow from the calls before them.
 */
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::WaveProcessor;
using S = nq::wave::engine::ModSource;
using T = nq::wave::engine::ModTarget;

TEST (ModulationSlots, AddFindListAndRemove)
{
    WaveProcessor p;
    EXPECT_EQ (p.addModulation (S::None, T::Cutoff, 0.5f), -1);
    EXPECT_EQ (p.addModulation (S::Lfo1, T::None, 0.5f), -1);
    EXPECT_EQ (p.getModulationCount(), 0);

    EXPECT_EQ (p.addModulation (S::Lfo1, T::Cutoff, 0.5f), 0);
    // The pair Lfo1 to Cutoff already sits in slot 0, so its index comes back and the amount stays
    // 0.5; -0.3 is dropped.
    EXPECT_EQ (p.addModulation (S::Lfo1, T::Cutoff, -0.3f), 0);
    EXPECT_FLOAT_EQ (p.getModulation (0).amount, 0.5f);
    EXPECT_EQ (p.addModulation (S::Lfo2, T::Cutoff, 1.0f), 1);
    EXPECT_EQ (p.modulationsOf (T::Cutoff), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (p.getModulationCount(), 2);
    EXPECT_EQ (p.findModulation (S::Lfo2, T::Cutoff), 1);
    // An empty slot holds None and None; 0 and 1 are taken, so the first match is 2.
    EXPECT_EQ (p.findModulation (S::None, T::None), 2);

    p.removeModulation (0);
    EXPECT_EQ (p.modulationsOf (T::Cutoff), (std::vector<int> { 1 }));
    EXPECT_EQ (p.addModulation (S::Velocity, T::Master, 3.0f), 0); // the freed slot comes first
    EXPECT_FLOAT_EQ (p.getModulation (0).amount, 1.0f);
    EXPECT_EQ (p.getModulation (0).target, T::Master);
}

TEST (ModulationSlots, AmountsClampAndOutOfRangeSlotsAreIgnoredOrClamped)
{
    WaveProcessor p;
    p.setModulationAmount (3, 2.5f);
    EXPECT_FLOAT_EQ (p.getModulation (3).amount, 1.0f);
    p.setModulationAmount (16, 0.5f);
    p.removeModulation (-1);
    p.writeModulation (2, "depth", 0.5f);
    // Slot 15 still reads 0, so the write to slot 16 was dropped, not clamped onto it; reads do
    // clamp, -1 to slot 0 and 20 to slot 15.
    EXPECT_FLOAT_EQ (p.getModulation (15).amount, 0.0f);
    p.setModulationAmount (0, -0.25f);
    p.setModulationAmount (15, 0.75f);
    EXPECT_FLOAT_EQ (p.getModulation (-1).amount, -0.25f);
    EXPECT_FLOAT_EQ (p.getModulation (20).amount, 0.75f);
}

TEST (ModulationSlots, AFullMatrixTakesNoMore)
{
    WaveProcessor p;
    // Targets 1 to 16 differ, so no pair repeats and each call needs a new slot.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (p.addModulation (S::Random, static_cast<T> (i + 1), 0.1f), i);
    EXPECT_EQ (p.addModulation (S::Key, T::Cutoff, 0.1f), -1);
    EXPECT_EQ (p.getModulationCount(), 16);
    // A half-filled slot counts as free and is overwritten whole.
    p.writeModulation (4, "target", 0.0f);
    EXPECT_EQ (p.addModulation (S::Key, T::Cutoff, 0.2f), 4);
    EXPECT_EQ (p.getModulation (4).source, S::Key);
}
} // namespace
