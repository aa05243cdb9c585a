/*
 * Assembles the preset table, gives the presets their master volume and derives the category and
 * tag lists from the result. buildPresets runs the group functions over one list and then joins it
 * by name with the volume table. The three public getters hold their results in function-local
 * statics, and the category and tag getters read the table through factoryPresets, so asking for
 * either list first also builds the presets.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
namespace
{
// Links a preset to its volume by name alone, so renaming a preset means renaming its row here as
// well. The order of the rows does not have to follow the order of the presets.
struct Level
{
    const char* name;
    float volumeDb;
};

// Master volume of each preset, set from its measured loudness so that the presets play at matching levels
// (the phrase of the preset test, loudest 400 ms; tests/wave/tool prints the figures).
constexpr Level levels[] {
    { "Init", -7.5f },
    { "Init Saw Poly", -8.3f },
    { "Init Mono Lead", -5.0f },
    { "Rasp", -14.2f },
    { "Growl", -8.7f },
    { "Acid Line", -5.2f },
    { "Acid Square", -5.8f },
    { "Deep Sub", -7.9f },
    { "Sub Glide", -8.6f },
    { "Wobble Bass", -8.0f },
    { "Rubber Bass", -11.4f },
    { "FM Slap", -4.3f },
    { "Neuro Talker", -14.0f },
    { "Pedal Bass", -9.4f },
    { "Pulse Pusher", -8.3f },
    { "Dist Fifth", -24.4f },
    { "Sync Bass", -6.1f },
    { "Donk", -15.7f },
    { "Tape Bass", -10.3f },
    { "Sub Stab", -11.2f },
    { "Vowel Bass", -5.6f },
    { "Super Saw", -10.6f },
    { "Sync Scream", -13.9f },
    { "Vowel Voice", -6.0f },
    { "Classic Square", -8.3f },
    { "Whistle", -7.9f },
    { "Fifth Stack", -8.6f },
    { "Talkbox Lead", -12.2f },
    { "Laser Harp", -11.8f },
    { "Portamento Saw", -5.9f },
    { "Screamer", -20.9f },
    { "FM Solo", -9.6f },
    { "Chip Tune", -13.0f },
    { "Theremin", -11.4f },
    { "Swarm", -13.9f },
    { "Glass Lead", -10.7f },
    { "Rave Stab", -9.5f },
    { "Wide Pad", -11.9f },
    { "Analog Dream", -7.9f },
    { "Choir of Glass", -11.2f },
    { "Dark Matter", -10.6f },
    { "Slow Sweep", -7.4f },
    { "Halo", -15.6f },
    { "Velvet Strings", -10.6f },
    { "Cinema Strings", -12.6f },
    { "Tremolo Strings", -8.0f },
    { "Pizzicato", -13.1f },
    { "Vox Humana", -11.5f },
    { "Frozen Lake", -12.9f },
    { "Saw Cathedral", -14.8f },
    { "Soft Pulse", -9.7f },
    { "Sunrise", -6.6f },
    { "Drone Monk", -12.0f },
    { "Chorus Clouds", -13.9f },
    { "Whisper Pad", -6.6f },
    { "Brass Section", -10.6f },
    { "Synth Brass 84", -10.8f },
    { "French Horn", -8.5f },
    { "Fanfare Stab", -6.1f },
    { "Tuba Growl", -11.5f },
    { "Pluck Stack", -10.3f },
    { "Trance Pluck", -11.3f },
    { "Koto", -9.8f },
    { "Harp Glass", -10.3f },
    { "Marimba", -6.8f },
    { "Snap Funk", -9.8f },
    { "Vowel Pluck", -13.3f },
    { "Sequencer Blip", -12.9f },
    { "Nylon", -6.6f },
    { "Metal Pluck", -13.9f },
    { "Glass Keys", -12.4f },
    { "FM E-Piano", -9.4f },
    { "Reedy Bark", -22.5f },
    { "Dream Keys", -13.1f },
    { "Toy Piano", -10.3f },
    { "Harpsichord", -9.8f },
    { "Vibraphone", -10.9f },
    { "Analog Keys", -9.4f },
    { "Cathedral Tutti", -27.9f },
    { "Hell Organ", -38.2f },
    { "Principal Chorus", -22.1f },
    { "Gedackt Flute", -21.8f },
    { "Reed Trumpets", -28.5f },
    { "Drawbar Organ", -17.5f },
    { "Rock Organ", -30.0f },
    { "Harmonium", -9.4f },
    { "Positive Organ", -18.6f },
    { "Organ Pedal 32", -10.3f },
    { "Church Bell", -13.2f },
    { "FM Bell", -14.0f },
    { "Music Box", -13.1f },
    { "Tubular", -19.4f },
    { "Gamelan", -7.0f },
    { "Crystal Rain", -11.2f },
    { "Kalimba", -7.9f },
    { "Deep Space", -6.5f },
    { "Wind Tunnel", -8.0f },
    { "Ocean Floor", -7.3f },
    { "Aurora", -10.7f },
    { "Tibetan Bowls", -17.2f },
    { "Ghost Choir", -10.7f },
    { "Rain on Tin", -17.9f },
    { "Event Horizon", -10.6f },
    { "Morning Mist", -12.4f },
    { "Machine Room", -12.3f },
    { "Cathedral Air", -13.3f },
    { "Signal Lost", -13.3f },
    { "Noise Sweep", -8.1f },
    { "Riser", -12.7f },
    { "Downlifter", -9.2f },
    { "Laser Zap", -8.4f },
    { "Siren", -14.8f },
    { "Sci-Fi Computer", -9.5f },
    { "Sub Drop", -17.7f },
    { "Alarm", -8.2f },
    { "UFO", -9.7f },
    { "Thunder", -17.6f },
    { "Punch Kick", -5.7f },
    { "Snare Noise", -11.5f },
    { "Hat Metal", -15.8f },
    { "Tom Synth", -4.3f },
    { "Clap Burst", -12.5f },
    { "Zap Perc", -12.8f },
    { "Spread Poles", -9.6f },
    { "Hot Loop", -20.0f },
    { "Two Pole Pad", -7.0f },
    { "Fat Caps", -11.9f },
    { "Starved Input", -12.9f },
    { "Filter Sings", -17.6f },
    { "Random Walk", -12.0f },
    { "Mismatched Stages", -9.5f },
    { "Dizo Rasp", -17.3f },
    { "Tube Sub", -16.7f },
    { "Germanium Acid", -17.0f },
    { "Hyper Stack", -10.0f },
    { "Band Scream", -21.7f },
    { "Vintage Drift Lead", -12.9f },
    { "Wall of Dizo", -16.4f },
    { "Glass Notch", -11.0f },
    { "High Pass Pluck", -13.2f },
    { "Power Brass", -18.5f },
    { "Silicon Stab", -9.8f },
    { "Rising Dizo", -19.4f },
};

// The seven calls fill the same list one after another. factoryCategories lists categories by
// first use in that list, so moving a call can change the order in which they appear.
std::vector<FactoryPreset> table()
{
    std::vector<FactoryPreset> list;
    addBasicAndBass (list);
    addLeads (list);
    addPadsStringsAndBrass (list);
    addPlucksAndKeys (list);
    addOrgansAndBells (list);
    addAmbienceAndFx (list);
    addPercussionAndStages (list);
    return list;
}
} // namespace

// Runs after the groups have set their values, so the volume pair lands at the end of a preset's
// values. For example, the preset "Init" gets the pair "master.volume", -7.5.
std::vector<FactoryPreset> buildPresets()
{
    auto list = table();
    // The comparison is exact and includes case, so "Init" does not match "Init Saw Poly". The
    // search does not stop at a match: a name listed twice would append two volume pairs, so names
    // in the table must stay unique. A preset without a row gets no volume pair from this loop.
    for (auto& preset : list)
        for (const auto& level : levels)
            if (preset.name == level.name)
                preset.values.emplace_back ("master.volume", level.volumeDb);
    return list;
}

// The first call builds the list while other threads calling at that moment wait; later calls
// return the same object, so references to it stay valid until the program shuts down. Nothing
// that buildPresets calls may come back here, because re-entering the initialisation of a static
// is undefined.
const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> list = buildPresets();
    return list;
}
const juce::StringArray& factoryCategories()
{
    // The lambda completes the list before it becomes visible, so callers never see it half
    // filled.
    static const juce::StringArray categories = []
    {
        juce::StringArray list;
        // The names are UTF-8 bytes, which the plain char constructor of juce::String does not
        // decode. The duplicate check respects case, so "Bass" and "bass" would become two
        // categories.
        for (const auto& preset : factoryPresets())
            list.addIfNotAlreadyThere (juce::String::fromUTF8 (preset.category.c_str()));
        return list;
    }();
    return categories;
}

const juce::StringArray& factoryTags()
{
    static const juce::StringArray tags = []
    {
        juce::StringArray list;
        for (const auto& preset : factoryPresets())
            for (const auto& tag : preset.tags)
                list.addIfNotAlreadyThere (juce::String::fromUTF8 (tag.c_str()));
        // Sorting waits until the duplicates are gone. Natural order compares digit runs as
        // numbers, so a tag ending in 2 comes before one ending in 10.
        list.sortNatural();
        return list;
    }();
    return tags;
}
} // namespace nq::wave::presets
