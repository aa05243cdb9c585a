// The gain control and the tone stack of an amplifier channel's description.
#include "nq/ampsim/schematic/AmpBuilder.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim::schematic
{
namespace
{
// Getters and setters keep a channel index, not a pointer, and look the channel up at each call,
// so they work on whichever model they are handed. A negative index or one past the end gives
// null.
AmpModel::Channel* channelIn (AmpModel& m, int c)
{
    return c >= 0 && c < (int)m.channels.size() ? &m.channels[(size_t)c] : nullptr;
}
// The cast picks the overload above, which only looks and writes nothing; without it this function
// would call itself without end.
const AmpModel::Channel* channelIn (const AmpModel& m, int c) { return channelIn (const_cast<AmpModel&> (m), c); }

// Makes the getter and setter for one number of a channel, named by a pointer to member. Both
// closures hold the index and the member pointer by value, so they outlive this call. If the model
// has no such channel, the getter reads 0.0 and the setter drops the value: index 1 on a model
// with one channel reads 0.0.
template <typename Field>
std::pair<Getter, Setter> channelField (int c, Field field)
{
    return { [c, field] (const AmpModel& m)
             {
                 const auto* ch = channelIn (m, c);
                 return ch != nullptr ? ch->*field : 0.0;
             },
             [c, field] (AmpModel& m, double v)
             {
                 if (auto* ch = channelIn (m, c))
                     ch->*field = v;
             } };
}
} // namespace

// Opens the channel's gain section, adds the pot and then at most one form of bright circuit. The
// record only decides which parts appear; their values are read and written through closures on
// the model passed in later. Channel 0 yields ids such as "ch0.bright.c".
void Builder::addGain (const AmpModel::Channel& record)
{
    const auto prefix = "ch" + juce::String (channel);
    beginSection (prefix + ".gain", Section::Type::gain, juce::translate ("Gain"), juce::translate ("Gain control"));
    // This id has no channel prefix because the value belongs to the whole model: a change made
    // from one channel's section holds for the others too, and channelOf returns -1 for it.
    addNumber (
        "gain.pot", "P1", juce::translate ("Gain pot"), Kind::potentiometer, Place::none, ohm, 100000.0, 2200000.0,
        [] (const AmpModel& m) { return m.gainPotOhms; }, [] (AmpModel& m, double v) { m.gainPotOhms = v; },
        juce::translate ("Total resistance of the gain control: the source the next grid sees. "
                         "Larger: softer grid clipping and darker with the pot turned down."));
    using Channel = AmpModel::Channel;
    // A capacitor takes precedence over a shelf: a record with both brightFarads and brightShelfDb
    // above zero shows the capacitor only, and one with neither shows no bright part.
    if (record.brightFarads > 0.0)
    {
        auto c = channelField (channel, &Channel::brightFarads);
        addNumber (prefix + ".bright.c", "Cb", juce::translate ("Bright capacitor"), Kind::capacitor, Place::none, "F",
                   1e-11, 1e-8, c.first, c.second,
                   juce::translate ("Across the upper part of the gain pot: passes treble around it, "
                                    "strongest at low gain. Larger: the boost reaches lower."));
        // Described only beside a capacitor; a shunt value in a record without brightFarads adds
        // no part.
        if (record.brightShuntOhms > 0.0)
        {
            auto r = channelField (channel, &Channel::brightShuntOhms);
            addNumber (
                prefix + ".bright.r", "Rb", juce::translate ("Resistor across the bright capacitor"), Kind::resistor,
                Place::none, ohm, 10000.0, 4700000.0, r.first, r.second,
                juce::translate ("Parallel to the bright capacitor: limits how far the pot can turn the level down."));
        }
    }
    else if (record.brightShelfDb > 0.0)
    {
        auto shelf = channelField (channel, &Channel::brightShelfDb);
        // The call returns the component it has just added, so the note can be set on it directly.
        addNumber (prefix + ".bright.shelf", "Cb", juce::translate ("Bright boost"), Kind::setting, Place::none, "dB",
                   0.5, 12.0, shelf.first, shelf.second, juce::translate ("Treble boost of the bright capacitor."))
            .note = juce::translate ("Computed as a shelving filter in this model, not as a capacitor at the pot.");
    }
}

// Describes the tone stack in one of two forms: the elements of the channel's own network, or the
// seven fixed parts of the standard stack when there is no network.
void Builder::addTone (const AmpModel::Channel& record)
{
    const auto id = "ch" + juce::String (channel) + ".tone";
    // The presence test must come first, since reading an empty optional is undefined. A network
    // without elements counts as none and falls through to the standard stack.
    const bool network = record.toneNetwork.has_value() && !record.toneNetwork->elements.empty();
    beginSection (id, Section::Type::toneStack, juce::translate ("Tone stack"),
                  juce::translate (network ? "Network of this amp, from its schematic" : "Treble, mid, bass network"));
    // A local copy for the closures to capture by value; capturing the member would capture this
    // and tie them to the builder's lifetime.
    const int c = channel;
    if (network)
    {
        using Element = dsp::filters::PassiveElement;
        // Labels count per kind while ids use the position in the list: capacitor, resistor, pot,
        // capacitor become C1, R1, P1, C2 with ids ending in .e0 to .e3.
        int capacitors = 0, pots = 0, resistors = 0;
        const auto& elements = record.toneNetwork->elements;
        for (int i = 0; i < (int)elements.size(); ++i)
        {
            const auto& e = elements[(size_t)i];
            // Checks channel, network and index at each call, because the model handed in may hold
            // a shorter network than the record described here, or none.
            Getter get = [c, i] (const AmpModel& m)
            {
                const auto* ch = channelIn (m, c);
                return ch != nullptr && ch->toneNetwork && i < (int)ch->toneNetwork->elements.size()
                           ? ch->toneNetwork->elements[(size_t)i].value
                           : 0.0;
            };
            Setter set = [c, i] (AmpModel& m, double v)
            {
                auto* ch = channelIn (m, c);
                if (ch != nullptr && ch->toneNetwork && i < (int)ch->toneNetwork->elements.size())
                    ch->toneNetwork->elements[(size_t)i].value = v;
            };
            const auto help = juce::translate ("Part of the tone network. Its value shifts where the controls act.");
            const auto partId = id + ".e" + juce::String (i);
            Component* part = nullptr;
            // Pots and variable resistors share one form and one counter; a kind that is none of
            // the three named here is shown as a resistor. Each branch sets part, so the note
            // below has a component to go to.
            if (e.kind == Element::capacitor)
                part = &addNumber (partId, "C" + juce::String (++capacitors), juce::translate ("Capacitor"),
                                   Kind::capacitor, Place::none, "F", 1e-11, 1e-6, get, set, help);
            else if (e.kind == Element::pot || e.kind == Element::variableResistor)
            {
                // Control 0 is bass and 1 is mid; every other number reads as treble.
                const auto control = juce::translate (e.control == 0 ? "Bass" : e.control == 1 ? "Mid" : "Treble");
                part =
                    &addNumber (partId, "P" + juce::String (++pots),
                                plugins::i18n::format (juce::translate ("Pot ({control})"), { { "control", control } }),
                                Kind::potentiometer, Place::none, ohm, 100.0, 1e7, get, set, help);
            }
            else
                part = &addNumber (partId, "R" + juce::String (++resistors), juce::translate ("Resistor"),
                                   Kind::resistor, Place::none, ohm, 100.0, 1e7, get, set, help);
            part->note = plugins::i18n::format (juce::translate ("Between nodes {from} and {to} of the network."),
                                                { { "from", juce::String (e.from) }, { "to", juce::String (e.to) } });
        }
        return;
    }

    using Stack = dsp::filters::ToneStackComponents;
    // One part of the standard stack. The pointer to member lets a single pair of closures serve
    // every row. A row with neither flag set is a plain resistor, as r4 is.
    struct Row
    {
        const char* suffix;
        const char* name;
        double Stack::*value;
        bool capacitor, pot;
        const char* role;
        const char* help;
    };
    static const Row rows[] = {
        { "c1", "C1", &Stack::c1, true, false, "Treble capacitor",
          "Feeds the treble control. Larger: the treble control reaches down "
          "into the upper mids, brighter and more forward." },
        { "r4", "R4", &Stack::r4, false, false, "Slope resistor",
          "Feeds the bass and mid branch. Smaller: more mids and level, less "
          "scoop (33 k in British amps, 56 to 100 k in American ones)." },
        { "c2", "C2", &Stack::c2, true, false, "Bass capacitor",
          "Sets where the bass control acts. Larger: deeper, fuller bass." },
        { "c3", "C3", &Stack::c3, true, false, "Mid capacitor",
          "Sets the frequency of the mid scoop. Larger: the scoop moves lower." },
        { "r1", "P-T", &Stack::r1, false, true, "Treble pot", "Total resistance of the treble control." },
        { "r2", "P-B", &Stack::r2, false, true, "Bass pot",
          "Total resistance of the bass control. Larger: more bass range." },
        { "r3", "P-M", &Stack::r3, false, true, "Mid pot",
          "Total resistance of the mid control. Larger: the mids can be raised further, up to no scoop at all." },
    };
    for (const auto& row : rows)
    {
        const auto field = row.value;
        const auto kind = row.capacitor ? Kind::capacitor : row.pot ? Kind::potentiometer : Kind::resistor;
        // The capacitor flag picks both unit and limits: 47 pF to 0.47 uF for c1, c2 and c3, and 1
        // k to 2.2 M for the resistor and the pots. Row c1 of channel 0 gets the id "ch0.tone.c1".
        addNumber (
            id + "." + row.suffix, row.name, juce::translate (row.role), kind, Place::none,
            row.capacitor ? juce::String ("F") : ohm, row.capacitor ? 4.7e-11 : 1000.0,
            row.capacitor ? 4.7e-7 : 2200000.0,
            [c, field] (const AmpModel& m)
            {
                const auto* ch = channelIn (m, c);
                return ch != nullptr ? ch->toneStack.*field : 0.0;
            },
            [c, field] (AmpModel& m, double v)
            {
                if (auto* ch = channelIn (m, c))
                    ch->toneStack.*field = v;
            },
            juce::translate (row.help));
    }
}
} // namespace nq::ampsim::schematic
