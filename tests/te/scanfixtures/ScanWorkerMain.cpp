// Stands in for the program started again as the engine's plug-in scan worker.
#include "nq/te/hosting/PluginManager.h"

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return nq::te::PluginManager::startChildProcessPluginScan (arguments.joinIntoString (" ")) ? 0 : 2;
}
