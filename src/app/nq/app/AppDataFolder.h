#pragma once

#include <juce_core/juce_core.h>

namespace nq::app
{
/** The program's folder in the user's application-data directory ("Tolvane").
    Computed on every call and never created here: each writer creates what it writes into. */
juce::File appDataFolder();
} // namespace nq::app
