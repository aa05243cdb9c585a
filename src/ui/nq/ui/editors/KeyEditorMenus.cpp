// The key editor's quantise button, its options menu and the MIDI functions menu.
#include "nq/ui/editors/KeyEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/ui/window/MenuSeam.h"

#include <cmath>

namespace nq::ui
{
namespace i18n = plugins::i18n;

namespace
{
constexpr int strengths[] = { 100, 75, 50, 25 };
constexpr int swings[] = { 0, 25, 50, 75, 100 };
// Each group of menu ids has its own range, and the offset within it is the table index: strengths
// use 100 to 103, swings 200 to 204. Clips come last because their number is open. A table must
// not grow beyond the 100 ids of its range, as applyQuantiseOption tells the groups apart by these
// bounds.
constexpr int firstStrengthId = 100;
constexpr int firstSwingId = 200;
constexpr int noGrooveId = 300;
constexpr int firstGrooveClipId = 400;

juce::String percentText (int value) { return juce::String (value) + " %"; }

// Only positive values need a sign added, since negative numbers bring their own: 7 gives "+7",
// -12 gives "-12 (octave)".
juce::String transposeText (int semitones)
{
    const auto number = (semitones > 0 ? "+" : "") + juce::String (semitones);
    if (std::abs (semitones) == 12)
        return i18n::format (TRANS ("{value} (octave)"), { { "value", number } });
    return number;
}

juce::PopupMenu::Options attachedTo (juce::Component& button)
{
    return juce::PopupMenu::Options().withTargetComponent (&button);
}
} // namespace

// Number of grid steps in four beats: a 0.25 grid gives 16, a triplet grid of 1/3 gives 12. A grid
// too coarse for that, such as 16 beats, would round to 0 and is held at 1.
int KeyEditor::grooveSteps (double gridBeats) { return std::max (1, (int)std::round (4.0 / gridBeats)); }

void KeyEditor::quantise()
{
    // The grid follows the editor's current setting on each run; strength, swing and groove stay
    // as last picked in the options menu.
    quantiseSettings.grid = currentGridBeats();
    if (clipId.isEmpty())
        return;

    if (auto result = midiClips.quantise (clipId, quantiseSettings, grid.getSelectedNotes()); !result)
        reportError (result.error());
}

void KeyEditor::showQuantiseOptions()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("Strength"));
    // The setting is a fraction and the table holds percent. Rounding before the comparison keeps
    // a tick from getting lost to floating-point error.
    for (int i = 0; i < (int)std::size (strengths); ++i)
        menu.addItem (firstStrengthId + i, percentText (strengths[i]), true,
                      strengths[i] == juce::roundToInt (quantiseSettings.strength * 100.0));

    menu.addSectionHeader (TRANS ("Swing"));
    for (int i = 0; i < (int)std::size (swings); ++i)
        menu.addItem (firstSwingId + i, percentText (swings[i]), true,
                      swings[i] == juce::roundToInt (quantiseSettings.swing * 100.0));

    // This one list both numbers the menu entries and, captured by value below, resolves the
    // answer, so an id still means the same clip if clips are added or removed while the menu is
    // open.
    const auto clips = midiClips.listClips();
    juce::PopupMenu grooves;
    grooves.addItem (noGrooveId, TRANS ("No groove"), true, grooveName.isEmpty());
    // The edited clip is left out, but ids keep the position in the full list: with the edited
    // clip at position 1 of three, the others get 400 and 402.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].first != clipId)
            grooves.addItem (firstGrooveClipId + (int)i, clips[i].second, true, clips[i].second == grooveName);

    const auto title = grooveName.isNotEmpty() ? i18n::format (TRANS ("Groove: {name}"), { { "name", grooveName } })
                                               : TRANS ("Groove from clip");
    // The submenu is passed by value, so it has to be filled before this call.
    menu.addSubMenu (title, grooves);

    // The answer can arrive after the editor has been destroyed, hence the SafePointer instead of
    // a bare this. Id 0 means the menu was closed without a choice.
    showMenu (menu, attachedTo (quantiseOptionsButton),
              [editor = juce::Component::SafePointer<KeyEditor> (this), clips] (int id)
              {
                  if (editor != nullptr && id > 0)
                      editor->applyQuantiseOption (id, clips);
              });
}

// Only stores the chosen setting; notes change when quantise() next runs. An id in a gap between
// the ranges, such as 104, passes its group's test but fails the table bound and changes nothing.
void KeyEditor::applyQuantiseOption (int id, const std::vector<std::pair<juce::String, juce::String>>& clips)
{
    if (id >= firstStrengthId && id < firstSwingId)
    {
        if (const auto i = id - firstStrengthId; i < (int)std::size (strengths))
            quantiseSettings.strength = strengths[i] / 100.0;
    }
    else if (id >= firstSwingId && id < noGrooveId)
    {
        if (const auto i = id - firstSwingId; i < (int)std::size (swings))
            quantiseSettings.swing = swings[i] / 100.0;
    }
    else if (id == noGrooveId)
    {
        // Groove and name change together, since the menu reads its title and tick from the name
        // alone.
        quantiseSettings.groove.clear();
        grooveName = {};
    }
    else if (id >= firstGrooveClipId && id - firstGrooveClipId < (int)clips.size())
    {
        // Reverses the numbering of the menu: id 402 is clips[2], a pair of clip id and name.
        const auto& source = clips[(size_t)(id - firstGrooveClipId)];
        const auto gridBeats = currentGridBeats();
        // The groove is measured on the grid in force now: at 0.25 beats, 16 steps are asked for.
        auto groove = midiClips.extractGroove (source.first, gridBeats, grooveSteps (gridBeats));
        if (!groove)
        {
            // Leaving here keeps the previous groove and its name as they were.
            reportError (groove.error());
            return;
        }
        quantiseSettings.groove = *groove;
        grooveName = source.second;
    }
}

void KeyEditor::showFunctionsMenu()
{
    if (clipId.isEmpty())
        return;

    // Taken once, so the count in the menu's header and the notes passed to the chosen function
    // are the same, even if the selection changes while the menu is open.
    const auto selection = grid.getSelectedNotes();
    std::vector<services::MidiFunctionParams> entries;
    // Stores the parameters of one menu item and returns its id, which is the new size of the
    // list: the first item gets 1 and sits at index 0. Starting at 1 leaves 0 free for a closed
    // menu. The defaults below let each item change only the fields it cares about.
    auto entry = [&entries] (services::MidiFunction function, auto&& change)
    {
        services::MidiFunctionParams params;
        params.function = function;
        params.length = 0.25;
        params.semitones = 0;
        params.velocity = 100;
        params.amount = 0.0;
        params.seed = 1;
        change (params);
        entries.push_back (params);
        return (int)entries.size();
    };
    // Builds the change for a humanize item. The seed is drawn when the menu is built, not when an
    // item is picked, so each item carries its own and reopening the menu draws new ones.
    auto seeded = [] (double amount)
    {
        return [amount] (services::MidiFunctionParams& p)
        {
            p.amount = amount;
            p.seed = juce::Random::getSystemRandom().nextInt();
        };
    };

    juce::PopupMenu menu;
    menu.addSectionHeader (
        selection.empty() ? TRANS ("All notes in the clip")
                          : i18n::plural ((int)selection.size(), "{count} selected note", "{count} selected notes"));

    juce::PopupMenu transpose;
    for (const int semitones : { 12, 7, 5, 1, -1, -5, -7, -12 })
        transpose.addItem (
            entry (services::MidiFunction::Transpose, [semitones] (auto& p) { p.semitones = semitones; }),
            transposeText (semitones));

    juce::PopupMenu length;
    // Both lengths are read while the menu is built and stored in the entries; the callback does
    // not look at the controls again.
    const auto gridBeats = currentGridBeats();
    const auto noteLength = currentNoteLengthBeats();
    length.addItem (entry (services::MidiFunction::FixedLength, [gridBeats] (auto& p) { p.length = gridBeats; }),
                    TRANS ("Length = grid"));
    length.addItem (entry (services::MidiFunction::FixedLength, [noteLength] (auto& p) { p.length = noteLength; }),
                    TRANS ("Length = note length"));
    length.addItem (entry (services::MidiFunction::Legato, [] (auto&) {}), TRANS ("Legato (up to the next note)"));

    juce::PopupMenu humanize;
    // Timing amounts are in beats of a quarter note, so 0.0625 beats is 1/64 of a whole note and
    // 0.125 is 1/32. The velocity items below use plain velocity units instead.
    humanize.addItem (entry (services::MidiFunction::HumanizeTiming, seeded (0.0625)),
                      TRANS ("Timing subtle (+/-1/64)"));
    humanize.addItem (entry (services::MidiFunction::HumanizeTiming, seeded (0.125)),
                      TRANS ("Timing strong (+/-1/32)"));
    humanize.addItem (entry (services::MidiFunction::HumanizeVelocity, seeded (8.0)), TRANS ("Velocity subtle (+/-8)"));
    humanize.addItem (entry (services::MidiFunction::HumanizeVelocity, seeded (20.0)),
                      TRANS ("Velocity strong (+/-20)"));

    juce::PopupMenu velocity;
    for (const int v : { 127, 100, 80, 64, 40 })
        velocity.addItem (entry (services::MidiFunction::FixedVelocity, [v] (auto& p) { p.velocity = v; }),
                          i18n::format (TRANS ("Fixed {value}"), { { "value", juce::String (v) } }));
    // Here the amount is a factor, not a spread: 1.1 is meant to turn a velocity of 100 into 110.
    velocity.addItem (entry (services::MidiFunction::ScaleVelocity, [] (auto& p) { p.amount = 1.1; }),
                      TRANS ("Louder (+10 %)"));
    velocity.addItem (entry (services::MidiFunction::ScaleVelocity, [] (auto& p) { p.amount = 0.9; }),
                      TRANS ("Softer (-10 %)"));

    menu.addSubMenu (TRANS ("Transpose"), transpose);
    menu.addSubMenu (TRANS ("Length"), length);
    menu.addSubMenu (TRANS ("Humanize"), humanize);
    menu.addSubMenu (TRANS ("Velocity"), velocity);
    menu.addSeparator();
    menu.addItem (entry (services::MidiFunction::DeleteDuplicates, [] (auto&) {}), TRANS ("Delete duplicate notes"));

    // entries is copied into the callback, so each call of entry() has to come before this line;
    // an item added later would have an id without parameters.
    showMenu (menu, attachedTo (functionsButton),
              [editor = juce::Component::SafePointer<KeyEditor> (this), entries, selection] (int id)
              {
                  // Id n belongs to entries[n - 1], so both 0 and anything above the size are
                  // turned away before the lookup.
                  if (editor == nullptr || id <= 0 || id > (int)entries.size())
                      return;
                  if (auto result =
                          editor->midiClips.applyFunction (editor->clipId, entries[(size_t)(id - 1)], selection);
                      !result)
                      editor->reportError (result.error());
              });
}
} // namespace nq::ui
