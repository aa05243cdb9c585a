/*
 * Maps between seconds, beats and bars from the TEMPO and TIMESIG children of one tree node. Two
 * object lists wrap those children as settings; rebuild() turns them into sorted segments and
 * signature sections, and the queries look up an entry there and let TempoMap do the sums inside
 * it. The cache is refreshed lazily, when a query finds it dirty. Edits write to the tree through
 * the undo manager and leave the cache to the next query.
 */
#include "nq/te/model/TempoSequence.h"

#include "nq/te/model/Clip.h"
#include "nq/te/model/ClipTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/ModelIDs.h"

#include <cmath>
#include <limits>

namespace nq::te
{
namespace
{
// End of the last tempo segment, which has no successor.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double epsilon = 1e-9;
} // namespace

//==============================================================================
int BarsAndBeats::getWholeBeats() const { return (int)std::floor (beats + epsilon); }
// getWholeBeats() rounds up a value just under a whole beat, which would leave a tiny negative
// rest here.
double BarsAndBeats::getFractionalBeats() const { return juce::jmax (0.0, beats - getWholeBeats()); }

juce::String BarsAndBeats::toString() const
{
    // There are 480 ticks to a beat. The small addition stops an exact tick from falling to the
    // one below, and the limit keeps a rest just under 1 from printing as 480. Bars 2 and beats
    // 1.5 print as "003.02.240".
    auto ticks = juce::jlimit (0, 479, (int)std::floor (getFractionalBeats() * 480.0 + 1e-6));
    return juce::String::formatted ("%03d.%02d.%03d", bars + 1, getWholeBeats() + 1, ticks);
}

//==============================================================================
struct TempoSequence::TempoList : ValueTreeObjectList<TempoSetting>
{
    TempoList (TempoSequence& s, const juce::ValueTree& v) : ValueTreeObjectList<TempoSetting> (v), seq (s)
    {
        // Called here and not from the base constructor, where the overrides below could not be
        // reached yet.
        rebuildObjects();
    }
    ~TempoList() override { freeObjects(); }
    bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (IDs::TEMPO); }
    std::unique_ptr<TempoSetting> createNewObject (const juce::ValueTree& v) override
    {
        return std::make_unique<TempoSetting> (seq, v);
    }
    TempoSequence& seq;
};

struct TempoSequence::TimeSigList : ValueTreeObjectList<TimeSigSetting>
{
    TimeSigList (TempoSequence& s, const juce::ValueTree& v) : ValueTreeObjectList<TimeSigSetting> (v), seq (s)
    {
        rebuildObjects();
    }
    ~TimeSigList() override { freeObjects(); }
    bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (IDs::TIMESIG); }
    std::unique_ptr<TimeSigSetting> createNewObject (const juce::ValueTree& v) override
    {
        return std::make_unique<TimeSigSetting> (seq, v);
    }
    TempoSequence& seq;
};

TempoSequence::TempoSequence (Edit& e, const juce::ValueTree& v) : edit (e), state (v)
{
    // The defaults live on detached nodes, so they can stand in for missing settings without
    // appearing in the project.
    juce::ValueTree tempo (IDs::TEMPO);
    tempo.setProperty (IDs::bpm, 120.0, nullptr);
    defaultTempo = std::make_unique<TempoSetting> (*this, tempo);
    defaultTimeSig = std::make_unique<TimeSigSetting> (*this, juce::ValueTree (IDs::TIMESIG));
    tempos = std::make_unique<TempoList> (*this, state);
    timeSigs = std::make_unique<TimeSigList> (*this, state);
    state.addListener (this);
}

TempoSequence::~TempoSequence()
{
    // Stops listening first, so that no tree callback reaches a sequence whose lists are gone.
    state.removeListener (this);
    timeSigs.reset();
    tempos.reset();
}

int TempoSequence::getNumTempos() const { return tempos->size(); }
TempoSetting* TempoSequence::getTempo (int index) const { return (*tempos)[index]; }
int TempoSequence::getNumTimeSigs() const { return timeSigs->size(); }
TimeSigSetting* TempoSequence::getTimeSig (int index) const { return (*timeSigs)[index]; }

// Compares addresses and returns the position in the list, not in the sorted segments; -1 when the
// setting is not in it.
int TempoSequence::indexOfTempo (const TempoSetting* t) const
{
    for (int i = 0; i < tempos->size(); ++i)
        if ((*tempos)[i] == t)
            return i;
    return -1;
}

int TempoSequence::indexOfTimeSig (const TimeSigSetting* t) const
{
    for (int i = 0; i < timeSigs->size(); ++i)
        if ((*timeSigs)[i] == t)
            return i;
    return -1;
}

//==============================================================================
void TempoSequence::rebuild() const
{
    if (!dirty)
        return;

    // A tree without a tempo or a signature reads as 120 bpm in 4/4; a query never
    // writes the tree, or reading would mark the project changed.
    std::vector<TempoSetting*> sortedTempos;
    tempos->forEach ([&] (TempoSetting& t) { sortedTempos.push_back (&t); });
    if (sortedTempos.empty())
        sortedTempos.push_back (defaultTempo.get());
    // Stable, so settings on the same beat keep their tree order. The earlier one becomes a
    // segment of no length and the lookups find the later one.
    std::stable_sort (sortedTempos.begin(), sortedTempos.end(),
                      [] (auto* a, auto* b) { return a->getStartBeat() < b->getStartBeat(); });

    segments.clear();
    double time = 0.0;
    for (size_t i = 0; i < sortedTempos.size(); ++i)
    {
        auto* t = sortedTempos[i];
        Segment s {};
        s.setting = t;
        // The first tempo holds from beat 0 wherever its node says it starts, so no beat is left
        // without a tempo.
        s.startBeat = i == 0 ? 0.0 : t->getStartBeat();
        s.startTime = time;
        s.bpm = t->getBpm();
        s.endBeat = i + 1 < sortedTempos.size() ? sortedTempos[i + 1]->getStartBeat() : infinity;
        // A ramp needs a next tempo to glide to and some length to do it in; the last tempo, or
        // one sharing its beat with the next, stays steady.
        s.ramp = t->isRamp() && std::isfinite (s.endBeat) && s.endBeat > s.startBeat;
        s.endBpm = s.ramp ? sortedTempos[i + 1]->getBpm() : s.bpm;
        segments.push_back (s);

        if (std::isfinite (s.endBeat))
        {
            auto db = s.endBeat - s.startBeat;
            // Sums up the start time of the next segment. A ramp from 60 to 120 bpm over 8 beats
            // takes 60 * 8 / 60 * ln (2) = 5.55 s, between the 8 s and 4 s of the steady tempos.
            // Nearly equal tempos take the steady formula to avoid dividing by almost zero.
            if (!s.ramp || std::abs (s.endBpm - s.bpm) < epsilon)
                time += db * 60.0 / s.bpm;
            else
                time += 60.0 * db / (s.endBpm - s.bpm) * std::log (s.endBpm / s.bpm);
        }
    }

    std::vector<TimeSigSetting*> sortedSigs;
    timeSigs->forEach ([&] (TimeSigSetting& t) { sortedSigs.push_back (&t); });
    if (sortedSigs.empty())
        sortedSigs.push_back (defaultTimeSig.get());
    std::stable_sort (sortedSigs.begin(), sortedSigs.end(),
                      [] (auto* a, auto* b) { return a->getStartBeat() < b->getStartBeat(); });

    sections.clear();
    int bar = 0;
    for (size_t i = 0; i < sortedSigs.size(); ++i)
    {
        auto* t = sortedSigs[i];
        SigSection s;
        s.startBeat = i == 0 ? 0.0 : t->getStartBeat();
        s.startBar = bar;
        s.numerator = t->getNumerator();
        s.denominator = t->getDenominator();
        s.setting = t;
        sections.push_back (s);
        if (i + 1 < sortedSigs.size())
        {
            // a bar cut short by the next signature still counts as a bar
            auto length = sortedSigs[i + 1]->getStartBeat() - s.startBeat;
            // In 4/4 a next signature at beat 10 lies 2.5 bars on, so it starts bar index 3. The
            // epsilon keeps rounding just above a whole number from adding a bar.
            bar += (int)std::ceil (length / t->getBarLengthInBeats() - epsilon);
        }
    }

    dirty = false;
}

// The reference points into the cached vector and holds only until the next rebuild. On a boundary
// beat the later segment is chosen.
const TempoSequence::Segment& TempoSequence::segmentForBeat (double beat) const
{
    rebuild();
    for (size_t i = segments.size(); --i > 0;)
        if (segments[i].startBeat <= beat)
            return segments[i];
    return segments.front();
}

const TempoSequence::Segment& TempoSequence::segmentForTime (double time) const
{
    rebuild();
    for (size_t i = segments.size(); --i > 0;)
        if (segments[i].startTime <= time)
            return segments[i];
    return segments.front();
}

const TempoSequence::SigSection& TempoSequence::sectionForBeat (double beat) const
{
    rebuild();
    // The tolerance puts a beat converted from a time, and so perhaps a hair early, into the
    // section that starts there.
    for (size_t i = sections.size(); --i > 0;)
        if (sections[i].startBeat <= beat + epsilon)
            return sections[i];
    return sections.front();
}

double TempoSequence::toBeats (double time) const { return TempoMap::beatsAt (segmentForTime (time), time); }
double TempoSequence::toTime (double beat) const { return TempoMap::timeAt (segmentForBeat (beat), beat); }
double TempoSequence::getBpmAt (double time) const { return TempoMap::bpmAt (segmentForTime (time), time); }

TempoMap TempoSequence::getTempoMap() const
{
    rebuild();
    TempoMap map;
    // The copied entries carry no pointer to a setting, so the map does not depend on this
    // sequence's lifetime.
    map.segments.assign (segments.begin(), segments.end());
    map.sections.assign (sections.begin(), sections.end());
    return map;
}

// The setting is never null, as rebuild() falls back on the defaults. On a tree without a tempo
// this is the detached default, so changing it does not change the tree.
TempoSetting& TempoSequence::getTempoAt (double time) const { return *segmentForTime (time).setting; }
TempoSetting& TempoSequence::getTempoAtBeat (double beat) const { return *segmentForBeat (beat).setting; }
TimeSigSetting& TempoSequence::getTimeSigAt (double time) const { return *sectionForBeat (toBeats (time)).setting; }
TimeSigSetting& TempoSequence::getTimeSigAtBeat (double beat) const { return *sectionForBeat (beat).setting; }

BarsAndBeats TempoSequence::beatToBarsAndBeats (double beat) const
{
    auto& s = sectionForBeat (beat);
    auto barLength = s.numerator * 4.0 / s.denominator;
    auto rel = beat - s.startBeat;
    auto barsIn = std::floor (rel / barLength + epsilon);
    auto inBar = juce::jmax (0.0, rel - barsIn * barLength);
    // Beats are counted in the signature's own unit. In 6/8 from beat 0, beat 7 is two bars of 3
    // quarters plus 1 quarter, giving bars 2 and beats 2 (eighths).
    return { s.startBar + (int)barsIn, inBar * s.denominator / 4.0 };
}

double TempoSequence::barsAndBeatsToBeat (BarsAndBeats bb) const
{
    rebuild();
    const SigSection* s = &sections.front();
    // Start bars never fall from section to section, so the last match is the section in force.
    // Beats beyond the bar's length simply run on into later bars.
    for (auto& section : sections)
        if (section.startBar <= bb.bars)
            s = &section;
    auto barLength = s->numerator * 4.0 / s->denominator;
    return s->startBeat + (bb.bars - s->startBar) * barLength + bb.beats * 4.0 / s->denominator;
}

BarsAndBeats TempoSequence::toBarsAndBeats (double time) const { return beatToBarsAndBeats (toBeats (time)); }
double TempoSequence::toTime (BarsAndBeats bb) const { return toTime (barsAndBeatsToBeat (bb)); }

//==============================================================================
namespace
{
int sortedInsertIndex (const juce::ValueTree& parent, const juce::Identifier& type, double beat)
{
    int index = parent.getNumChildren();
    // Walks back to the last child of this type at or before the beat and inserts behind it, so a
    // new setting on a taken beat comes after the old one and wins. If all of them are later, it
    // goes before the first; children of other types are passed over.
    for (int i = parent.getNumChildren(); --i >= 0;)
    {
        auto child = parent.getChild (i);
        if (!child.hasType (type))
            continue;
        if ((double)child[IDs::startBeat] <= beat)
            return i + 1;
        index = i;
    }
    return index;
}
} // namespace

TempoSetting* TempoSequence::insertTempo (double beat, double bpm, float curve)
{
    // Clamping would let a NaN through, and a NaN start beat would break the ordering that the
    // sort in rebuild() needs.
    if (!std::isfinite (beat) || !std::isfinite (bpm))
        return nullptr;
    juce::ValueTree v (IDs::TEMPO);
    v.setProperty (IDs::startBeat, juce::jmax (0.0, beat), nullptr);
    v.setProperty (IDs::bpm, juce::jlimit (TempoSetting::minBpm, TempoSetting::maxBpm, bpm), nullptr);
    v.setProperty (IDs::curve, juce::jlimit (-1.0f, 1.0f, curve), nullptr);
    // The node is filled in before it joins the tree, so one undo step covers the whole insertion.
    state.addChild (v, sortedInsertIndex (state, IDs::TEMPO, juce::jmax (0.0, beat)), edit.getUndoManagerPtr());
    return tempos->findObjectFor (v);
}

TempoSetting* TempoSequence::insertTempoAtTime (double time)
{
    // Takes over the tempo heard at that time as its starting value.
    return insertTempo (toBeats (juce::jmax (0.0, time)), getBpmAt (time), 1.0f);
}

void TempoSequence::removeTempo (int index, bool remapEdit)
{
    // The last tempo stays. Removing the first of several is allowed: the next one then holds from
    // beat 0.
    if (getNumTempos() <= 1)
        return;
    auto* t = getTempo (index);
    if (t == nullptr)
        return;

    // Remapping keeps every clip on its beats: its times follow the new tempo map.
    struct BeatSpan
    {
        Clip* clip;
        double startBeat, endBeat, contentStartBeat;
    };
    std::vector<BeatSpan> spans;
    // Beats have to be read before the tempo goes, while the old map still applies.
    if (remapEdit)
        for (auto* track : getAllTracks (edit))
            if (auto* clipTrack = dynamic_cast<ClipTrack*> (track))
                for (auto* clip : clipTrack->getClips())
                    spans.push_back ({ clip, clip->getStartBeat(), clip->getEndBeat(), clip->getContentStartBeat() });

    state.removeChild (t->state, edit.getUndoManagerPtr());

    for (auto& span : spans)
    {
        // Uses the new map. With 120 bpm and then 60 from beat 8, a clip on beats 8 to 12 lasts
        // from 4 s to 8 s; once the second tempo is removed it ends at 6 s.
        auto start = toTime (span.startBeat);
        span.clip->setPosition ({ { start, juce::jmax (start, toTime (span.endBeat)) },
                                  juce::jmax (0.0, start - toTime (span.contentStartBeat)) });
    }
}

void TempoSequence::moveTempoStart (int index, double deltaBeats, bool snapToBeat)
{
    auto* t = getTempo (index);
    // The first tempo cannot move, since it holds from beat 0 anyway.
    if (t == nullptr || index == 0 || !std::isfinite (deltaBeats))
        return;

    auto newBeat = t->getStartBeat() + deltaBeats;
    // Snapping comes before the limits, so the neighbours have the last word: with the next tempo
    // at 6.5, a move to 8 ends at 6.5. This keeps the tree order and the beat order the same, so
    // indices stay valid.
    if (snapToBeat)
        newBeat = std::round (newBeat);
    if (auto* previous = getTempo (index - 1))
        newBeat = juce::jmax (newBeat, previous->getStartBeat());
    if (auto* next = getTempo (index + 1))
        newBeat = juce::jmin (newBeat, next->getStartBeat());
    t->setStartBeat (newBeat);
}

TimeSigSetting* TempoSequence::insertTimeSig (double beat)
{
    if (!std::isfinite (beat))
        return nullptr;
    beat = juce::jmax (0.0, beat);
    // The new signature copies the one in force, so only the bar lines change: placed at beat 6 in
    // 4/4, it cuts the second bar short and starts a new one there.
    auto& current = getTimeSigAtBeat (beat);
    juce::ValueTree v (IDs::TIMESIG);
    v.setProperty (IDs::startBeat, beat, nullptr);
    v.setProperty (IDs::numerator, current.getNumerator(), nullptr);
    v.setProperty (IDs::denominator, current.getDenominator(), nullptr);
    state.addChild (v, sortedInsertIndex (state, IDs::TIMESIG, beat), edit.getUndoManagerPtr());
    return timeSigs->findObjectFor (v);
}

void TempoSequence::removeTimeSig (int index)
{
    // Unlike the first tempo, the first signature cannot be removed. Removing a later one lets the
    // section before it run on, and the bars after it are renumbered at the next rebuild.
    if (index <= 0 || getNumTimeSigs() <= 1)
        return;
    if (auto* t = getTimeSig (index))
        state.removeChild (t->state, edit.getUndoManagerPtr());
}
} // namespace nq::te
