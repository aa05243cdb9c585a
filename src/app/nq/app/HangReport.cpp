/*
 * Builds the names and fixed texts of a hang report as plain strings; nothing here touches the
 * disk.
 */
#include "nq/app/HangReport.h"

namespace nq::app
{
juce::String hangReportFileName (juce::Time when) { return "haenger-" + when.formatted ("%Y%m%d-%H%M%S") + ".txt"; }

juce::File debuggerLogFileFor (const juce::File& report)
{
    // "haenger-x.txt" becomes "haenger-x.gdb.txt" in the same folder.
    return report.getSiblingFile (report.getFileNameWithoutExtension() + ".gdb.txt");
}

juce::String hangReportHeader (double stallSeconds, juce::Time when, float cpuLoad, bool audioRunning)
{
    juce::String text;
    // Text with umlauts goes through fromUTF8, as juce::String expects plain ASCII from a bare
    // literal.
    text << juce::String::fromUTF8 ("Tolvane: Oberfläche reagiert seit ") << juce::String (stallSeconds, 1)
         << " s nicht\n";
    text << "Zeit: " << when.toString (true, true, true, false) << "\n";
    // The load comes as a fraction: 0.37 prints as 37 %.
    text << "Audio-Last: " << juce::roundToInt (cpuLoad * 100.0f) << " %\n";
    text << "Audio-Strom: " << (audioRunning ? juce::String::fromUTF8 ("läuft") : juce::String ("steht")) << "\n";
    text << "\n";
    return text;
}

juce::String noDebuggerLine() { return juce::String::fromUTF8 ("gdb nicht verfügbar: keine Stack-Traces."); }
} // namespace nq::app
