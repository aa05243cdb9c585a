#pragma once

#include "nq/plugins/i18n/SharedSettings.h"

#include <gtest/gtest.h>

namespace nq::test
{
/** Starts and ends each test with no shared settings file and English texts. */
class LanguageFixture : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static juce::File settingsFile() { return plugins::i18n::SharedSettings::defaultFile(); }

    /** Another program of the suite stores its language choice. */
    static void storeLanguage (const juce::String& code)
    {
        ASSERT_TRUE (plugins::i18n::SharedSettings (settingsFile()).setValue ("language", code).has_value());
    }

private:
    static void reset()
    {
        settingsFile().getParentDirectory().deleteRecursively();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }
};
} // namespace nq::test
