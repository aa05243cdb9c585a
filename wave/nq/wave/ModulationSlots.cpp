/*
 * Reads and edits the sixteen modulation slots, whose contents live in the processor's parameters:
 * reads take values from the parameter table, while writes go through one helper that notifies the
 * host. Searching and adding walk the slots upward from 0, so the lowest fitting slot wins.
 */
#include "nq/wave/WaveProcessor.h"

namespace nq::wave
{
// Clamps the slot instead of failing, so -1 reads slot 0 and 20 reads slot 15.
WaveProcessor::Modulation WaveProcessor::getModulation (int slot) const noexcept
{
    const auto& h = parameters.slots[static_cast<std::size_t> (std::clamp (slot, 0, 15))];
    const auto& t = parameters.table;
    return { static_cast<engine::ModSource> (t.get (h.source)), static_cast<engine::ModTarget> (t.get (h.target)),
             t.get (h.amount) };
}

// Compares without asking whether a slot is active, so an empty slot would match a pair of None;
// addModulation rules None out before calling.
int WaveProcessor::findModulation (engine::ModSource source, engine::ModTarget target) const noexcept
{
    for (int i = 0; i < 16; ++i)
    {
        const auto m = getModulation (i);
        if (m.source == source && m.target == target)
            return i;
    }
    return -1;
}

int WaveProcessor::addModulation (engine::ModSource source, engine::ModTarget target, float amount)
{
    if (source == engine::ModSource::None || target == engine::ModTarget::None)
        return -1;
    // A pair that already has a slot keeps its amount; the one passed in is ignored.
    if (const int existing = findModulation (source, target); existing >= 0)
        return existing;
    for (int i = 0; i < 16; ++i)
    {
        if (getModulation (i).active())
            continue;
        // The target goes last, so a filled slot starts sounding only once it is complete.
        writeModulation (i, "amount", amount);
        writeModulation (i, "source", static_cast<float> (engine::index (source)));
        writeModulation (i, "target", static_cast<float> (engine::index (target)));
        return i;
    }
    return -1;
}

void WaveProcessor::setModulationAmount (int slot, float amount)
{
    if (slot >= 0 && slot < 16)
        writeModulation (slot, "amount", std::clamp (amount, -1.0f, 1.0f));
}

void WaveProcessor::removeModulation (int slot)
{
    if (slot < 0 || slot >= 16)
        return;
    // Zero is the None entry in both choice lists.
    writeModulation (slot, "source", 0.0f);
    writeModulation (slot, "target", 0.0f);
    writeModulation (slot, "amount", 0.0f);
}

// Takes the plain value and normalises it for the host: an amount of 0.5 in the range -1 to 1 is
// sent as 0.75. The gesture pair marks the change as one edit.
void WaveProcessor::writeModulation (int slot, const char* field, float value)
{
    if (slot < 0 || slot >= 16)
        return;
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (getParameterState().getParameter (modulationId (slot, field)));
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    p->endChangeGesture();
}

std::vector<int> WaveProcessor::modulationsOf (engine::ModTarget target) const
{
    std::vector<int> found;
    for (int i = 0; i < 16; ++i)
    {
        if (getModulation (i).active() && getModulation (i).target == target)
            found.push_back (i);
    }
    return found;
}

int WaveProcessor::getModulationCount() const noexcept
{
    int count = 0;
    for (int i = 0; i < 16; ++i)
        count += getModulation (i).active() ? 1 : 0;
    return count;
}
} // namespace nq::wave
