#include "nq/test/PrivateSharedMemory.h"
#include "nq/test/TemporaryHome.h"
#include "nq/test/XDisplaySupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_audio_basics/juce_audio_basics.h>

int main (int argc, char** argv)
{
    nq::test::usePrivateSharedMemory();
    nq::test::useTemporaryHome();
    nq::test::prepareXDisplay();
    testing::InitGoogleTest (&argc, argv);

    // Real audio callbacks flush denormals per block; tests run the same way.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
