/*
 * Registers the quality choice in the table under "amp" and keeps the index through which
 * requested() reads it.
 */
#include "nq/ampsim/RigQuality.h"

namespace nq::ampsim
{
// The labels must keep the order of Level, because requested() compares the stored index with it.
RigQuality::RigQuality()
    : table ("amp"),
      choice (table.addIndex (plugins::ParameterSpec::choice ("quality", juce::translate ("Quality"),
                                                              { juce::translate ("Eco"), juce::translate ("Standard"),
                                                                juce::translate ("High"), juce::translate ("Render") },
                                                              standard)))
{
}
} // namespace nq::ampsim
