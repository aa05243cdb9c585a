/*
 * Builds the path only, so the folder may not exist yet.
 */
#include "nq/app/AppDataFolder.h"

namespace nq::app
{
juce::File appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tolvane");
}
} // namespace nq::app
