#pragma once

#include "nq/plugins/ui3d/SceneController.h"

namespace nq::wave::ui3d
{
/** What a pick id on the instrument names, one range each: "control" (its index), "key" (keyIdBase +
    MIDI note), "jack" (jackIdBase + source), "matrix button" and "cable" (cableIdBase + slot). Reads
    ids through the view's ranges once given them, until then through ranges of its own laid out
    alike. */
class WavePicks
{
public:
    static constexpr int keyIdBase = 1000;
    static constexpr int jackIdBase = 2000;
    static constexpr int matrixButtonId = 2500;
    static constexpr int cableIdBase = 3000;

    WavePicks();
    WavePicks (const WavePicks&) = delete;
    WavePicks& operator= (const WavePicks&) = delete;

    static void addTo (plugins::ui3d::PickRanges& ranges);
    /** Adds the ranges to a view's and reads picks through them from then on. */
    void use (plugins::ui3d::PickRanges& viewRanges);
    const plugins::ui3d::PickRanges& getRanges() const noexcept { return *ranges; }

    bool isControl (int id) const noexcept { return ranges->contains ("control", id); }
    bool isKey (int id) const noexcept { return ranges->contains ("key", id); }
    bool isJack (int id) const noexcept { return ranges->contains ("jack", id); }
    bool isCable (int id) const noexcept { return ranges->contains ("cable", id); }
    bool isMatrixButton (int id) const noexcept { return ranges->contains ("matrix button", id); }
    /** The id's index inside its range: a control's index, a MIDI note, a source or a slot. */
    int indexOf (int id) const noexcept { return ranges->indexIn (id); }
    int idFor (const char* kind, int index) const noexcept { return ranges->idFor (kind, index); }

private:
    plugins::ui3d::PickRanges own;
    const plugins::ui3d::PickRanges* ranges = &own;
};
} // namespace nq::wave::ui3d
