// Writes the stored-state fixtures of the products and the built-ins into the folder given on the
// command line: for each plug-in its parameter list, a state with changed values and the values that
// state holds. Run once with a build whose states the current code must keep loading.
#include "nq/test/ParameterDump.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/wave/WaveProcessor.h"

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
bool writeJson (const juce::File& file, const juce::var& value)
{
    return file.replaceWithText (juce::JSON::toString (value) + "\n");
}

/** Moves every parameter off its default to a value of its own, so a state that loads into the wrong
    parameter or not at all shows. */
void changeEveryParameter (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];
        const auto defaultValue = parameter->getDefaultValue();
        if (parameter->isBoolean())
        {
            parameter->setValueNotifyingHost (defaultValue > 0.5f ? 0.0f : 1.0f);
            continue;
        }
        auto target = (float)std::fmod (0.23 + 0.377 * i, 1.0);
        if (std::abs (target - defaultValue) < 0.05f)
            target = (float)std::fmod (target + 0.5, 1.0);
        parameter->setValueNotifyingHost (target);
        // a choice can snap back onto its default
        if (std::abs (parameter->getValue() - defaultValue) < 1.0e-6f)
            parameter->setValueNotifyingHost ((float)std::fmod (target + 0.5, 1.0));
    }
}

bool writeFixture (const juce::File& folder, const juce::String& name,
                   const std::function<std::unique_ptr<juce::AudioProcessor>()>& make)
{
    const auto base = nq::test::fixtureNameOf (name);
    auto fresh = make();
    if (!writeJson (folder.getChildFile (base + ".parameters.json"), nq::test::describeParameters (*fresh)))
        return false;

    changeEveryParameter (*fresh);
    juce::MemoryBlock state;
    fresh->getStateInformation (state);
    if (!folder.getChildFile (base + ".state").replaceWithData (state.getData(), state.getSize()))
        return false;

    // The values are those a new instance of this build reads back from the state: the ones the new
    // code must read too.
    auto loaded = make();
    loaded->setStateInformation (state.getData(), (int)state.getSize());
    const auto values = nq::test::parameterValues (*loaded);
    const auto saved = nq::test::parameterValues (*fresh);
    for (int i = 0; i < values.size(); ++i)
        if ((float)values[i]["value"] != (float)saved[i]["value"])
            std::cout << name << ": " << values[i]["id"].toString() << " reads back " << (float)values[i]["value"]
                      << " of " << (float)saved[i]["value"] << "\n";
    std::cout << name << ": " << fresh->getParameters().size() << " parameters\n";
    return writeJson (folder.getChildFile (base + ".values.json"), values);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: nq_state_fixture_writer <Ordner>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!folder.createDirectory())
        return 1;

    std::vector<std::pair<juce::String, std::function<std::unique_ptr<juce::AudioProcessor>()>>> makers {
        { "Brasko", [] { return std::make_unique<nq::ampsim::AmpSimProcessor>(); } },
        { "Ondrel", [] { return std::make_unique<nq::wave::WaveProcessor>(); } },
        { "Kettavo", [] { return std::make_unique<nq::drums::DrumsProcessor>(); } },
        { "Sostavo", [] { return std::make_unique<nq::piano::PianoProcessor>(); } },
    };
    for (const auto& entry : nq::plugins::PluginCatalog::entries())
        makers.push_back ({ entry.info.name,
                            [factory = entry.factory] { return std::unique_ptr<juce::AudioProcessor> (factory()); } });

    juce::StringArray names;
    for (const auto& [name, make] : makers)
    {
        if (!writeFixture (folder, name, make))
        {
            std::cerr << name << ": Schreiben fehlgeschlagen\n";
            return 1;
        }
        names.add (name);
    }
    return folder.getChildFile ("plugins.txt").replaceWithText (names.joinIntoString ("\n") + "\n") ? 0 : 1;
}
