// Prints what building each of the main window's seven menus costs (they are built anew each time
// one opens) with 300 instrument plug-ins, with 2,000 library instruments, and with both; medians
// and worst of several builds.
#include "nq/services/ShortcutService.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/ui/window/Commands.h"
#include "nq/ui/window/MainMenus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Six categories and five makers share no factor, so all 30 pairings occur evenly: each comes ten
// times in a list of 300.
juce::Array<nq::services::PluginInfo> instrumentPlugins (int count)
{
    juce::Array<nq::services::PluginInfo> list;
    const char* vendors[] { "Acme", "Northwind", "Polar Audio", "Sonic Works", "Tolvane" };
    const char* categories[] { "Synth", "Sampler", "Drums", "Piano", "Organ", "Strings" };
    for (int i = 0; i < count; ++i)
    {
        nq::services::PluginInfo info;
        // The running number keeps identifiers distinct; i = 10 ends in "10-100a".
        info.identifier = "VST3-Instrument " + juce::String (i) + "-" + juce::String::toHexString (0x1000 + i);
        info.name = "Instrument " + juce::String (i + 1);
        info.category = categories[i % 6];
        info.manufacturer = vendors[i % 5];
        info.format = "VST3";
        info.isInstrument = true;
        // Every 25th entry is a favourite, which makes 12 of 300.
        info.favourite = i % 25 == 0;
        list.add (info);
    }
    return list;
}

// Builds a nested catalogue: ten instruments a set, five sets a group, 200 instruments a library.
// 2,000 instruments give 40 groups in 10 libraries.
std::vector<nq::services::ContentInstrument> libraryInstruments (int count)
{
    std::vector<nq::services::ContentInstrument> list;
    const juce::File root ("/tmp/library");
    for (int i = 0; i < count; ++i)
    {
        nq::services::ContentInstrument instrument;
        instrument.name = "Library Instrument " + juce::String (i + 1);
        // The division runs before the remainder: i = 137 gives 13 % 5, so "Group 2/Set 3".
        instrument.group = "Group " + juce::String (i / 50) + "/Set " + juce::String (i / 10 % 5);
        instrument.libraryId = "library." + juce::String (i / 200);
        instrument.libraryName = "Library " + juce::String (i / 200 + 1);
        // The slash in the group makes two folder levels. Only the path is put together; no file
        // is created here.
        instrument.file = root.getChildFile (instrument.group).getChildFile (instrument.name + ".sfz");
        list.push_back (instrument);
    }
    return list;
}

// Needs at least one run, because the median and the worst are read from the list of times.
void measure (const juce::String& what, int runs, int menuIndex, const nq::ui::MenuState& state)
{
    std::vector<double> times;
    int items = 0;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        const auto menu = nq::ui::buildMainMenu (menuIndex, state);
        // The clock is read before the menu is counted and destroyed, so only the building is
        // timed.
        times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
        items = menu.getNumItems();
    }
    // After sorting, the last entry is the worst. With 30 runs the median is entry 15, the upper
    // of the two middle ones.
    std::sort (times.begin(), times.end());
    std::printf ("%s: Median %.3f ms, schlechtester %.3f ms (%d Laeufe, %d Eintraege oben)\n", what.toRawUTF8(),
                 times[times.size() / 2], times.back(), runs, items);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::createTempFile ("menus-bench");
    folder.createDirectory();
    {
        // The settings file lies in the temporary folder. The enclosing scope destroys the
        // settings and all that uses them before that folder is deleted.
        nq::te::PropertyStorage settings (folder.getChildFile ("Settings.xml"), folder);
        nq::services::ShortcutService shortcuts (settings);
        nq::ui::KeyBindings keys (shortcuts);
        const auto names = nq::ui::mainMenuNames();

        struct Setup
        {
            const char* title;
            int plugins, library;
        };
        // The first two setups fill one list and leave the other empty, so their figures can be
        // compared with the one where both are full.
        for (const Setup setup :
             { Setup { "300 Instrumente", 300, 0 }, Setup { "2000 Bibliotheksinstrumente", 0, 2000 },
               Setup { "300 Instrumente und 2000 Bibliotheksinstrumente", 300, 2000 } })
        {
            // A new state for each setup, so no list carries over from the one before.
            nq::ui::MenuState state { keys };
            state.projectOpen = true;
            state.trackSelected = true;
            state.instruments = instrumentPlugins (setup.plugins);
            state.libraryInstruments = libraryInstruments (setup.library);
            // The index picks both the name and the menu to build, so the names have to be in the
            // order buildMainMenu counts in.
            for (int m = 0; m < names.size(); ++m)
                measure ("Menue " + names[m] + " (" + setup.title + ")", 30, m, state);
        }
    }
    folder.deleteRecursively();
    return 0;
}
