#include "nq/test/ParameterDump.h"
#include "ServicesFixture.h"

#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/TrackUtilities.h"

// storedproject/ holds a project an earlier build saved (fixturewriter/ProjectFixtureWriter.cpp) with several
// built-ins whose values were changed, and the values that build read when it opened the project again.
class EarlierProjectTest : public nq::test::ServicesTest
{
};

TEST_F (EarlierProjectTest, AProjectSavedEarlierOpensWithEveryBuiltInValue)
{
    const juce::File stored { NQ_STORED_PROJECT_DIR };
    const auto expected = juce::JSON::parse (stored.getChildFile ("Song.values.json"));
    ASSERT_TRUE (expected.isArray());
    ASSERT_EQ (expected.size(), 6);

    context->registerInternalPlugins();
    closeProject();
    const auto copy = (folder / "Earlier").getChildFile ("Song.tracktionedit");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    ASSERT_TRUE (stored.getChildFile ("Song.tracktionedit").copyFileTo (copy));
    auto opened = projectService->openProject (copy);
    ASSERT_TRUE (opened) << nq::test::messageOf (opened);

    int next = 0;
    for (auto* track : nq::te::getAudioTracks (edit()))
        for (auto* plugin : track->getPluginList().getPlugins())
            if (auto* external = dynamic_cast<nq::te::ExternalPlugin*> (plugin))
            {
                ASSERT_LT (next, expected.size()) << external->getName();
                const auto& want = expected[next++];
                EXPECT_EQ (track->getName(), want["track"].toString());
                ASSERT_EQ (external->getName(), want["plugin"].toString());
                auto* instance = external->getAudioPluginInstance();
                ASSERT_NE (instance, nullptr) << external->getName();
                const auto& parameters = instance->getParameters();
                const auto& values = want["values"];
                ASSERT_EQ (parameters.size(), values.size()) << external->getName();
                for (int i = 0; i < parameters.size(); ++i)
                    EXPECT_NEAR (parameters[i]->getValue(), (float)values[i]["value"], 1.0e-5f)
                        << external->getName() << " " << values[i]["id"].toString();
            }
    EXPECT_EQ (next, expected.size());
}
