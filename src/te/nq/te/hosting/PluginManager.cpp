#include "nq/te/hosting/PluginManager.h"

#include "nq/te/model/EngineBase.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/hosting/Lv2Format.h"
#include "nq/te/hosting/PluginScanWorker.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/core/TemporaryFileManager.h"

namespace nq::te
{
namespace
{
const juce::String knownPluginsItem { "knownPlugins" };
}

/** Hands each file to a child process; a child that dies or hangs marks the file as failed,
    and the known list then blacklists it. */
class PluginManager::OutOfProcessScanner final : public juce::KnownPluginList::CustomScanner
{
public:
    explicit OutOfProcessScanner (PluginManager& m) : manager (m) {}

    bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override
    {
        if (shouldExit())
            return true;

        auto resultFile = manager.engine.getTemporaryFileManager().getUniqueTempFile ("PluginScanResult", ".xml");
        auto outcome = te::scanInChildProcess (manager.workerExecutable, format.getName(), fileOrIdentifier, resultFile,
                                               manager.scanTimeoutSeconds * 1000, result);
        if (outcome == te::Outcome::crashed)
        {
            // Returning false makes the known list blacklist the file.
            juce::Logger::writeToLog ("Plugin-Scan fehlgeschlagen, gesperrt: " + fileOrIdentifier);
            return false;
        }
        // Without a worker nothing is known of the file: it counts as failed, to be tried again.
        return true;
    }

private:
    PluginManager& manager;
};

PluginManager::PluginManager (EngineBase& e) : engine (e)
{
    pluginFormatManager.addFormat (new juce::VST3PluginFormat());
    pluginFormatManager.addFormat (new Lv2Format());

    createPluginInstance = [this] (const juce::PluginDescription& description, double sampleRate, int blockSize,
                                   juce::String& errorMessage)
    { return pluginFormatManager.createPluginInstance (description, sampleRate, blockSize, errorMessage); };
}

PluginManager::~PluginManager()
{
    // Change messages arrive asynchronously: the last ones may still be pending.
    if (initialised)
        storeKnownPluginList();
    knownPluginList.removeChangeListener (this);
}

void PluginManager::initialise()
{
    if (auto xml = engine.getPropertyStorage().getXmlPropertyItem (SettingID::knownPluginList, knownPluginsItem))
    {
        // The framework's list checks every entry against all before it (quadratic): a damaged
        // settings file with tens of thousands would stall the start. The rest is found by the next scan.
        if (xml->getNumChildElements() > maxKnownPlugins)
        {
            auto bounded = std::make_unique<juce::XmlElement> (xml->getTagName());
            int kept = 0;
            for (auto* e : xml->getChildIterator())
                if (kept++ < maxKnownPlugins)
                    bounded->addChildElement (new juce::XmlElement (*e));
            juce::Logger::writeToLog (juce::String::fromUTF8 ("Liste bekannter Plugins gekürzt: ") +
                                      juce::String (xml->getNumChildElements()) + " -> " +
                                      juce::String (maxKnownPlugins));
            xml = std::move (bounded);
        }
        const juce::ScopedValueSetter<bool> setter (restoring, true);
        knownPluginList.recreateFromXml (*xml);
    }

    scansOutOfProcess = engine.getEngineBehaviour().canScanPluginsOutOfProcess();
    if (scansOutOfProcess)
        knownPluginList.setCustomScanner (std::make_unique<OutOfProcessScanner> (*this));

    knownPluginList.addChangeListener (this);
    initialised = true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginManager::createNewPlugin (const juce::PluginDescription& description,
                                                                           double sampleRate, int blockSize,
                                                                           juce::String& errorMessage)
{
    if (!createPluginInstance)
    {
        errorMessage = "No plug-in creation function is set.";
        return nullptr;
    }
    auto instance = createPluginInstance (description, sampleRate, blockSize, errorMessage);
    if (instance == nullptr && errorMessage.isEmpty())
        errorMessage = "Could not create the plug-in " + description.name + ".";
    return instance;
}

bool PluginManager::startChildProcessPluginScan (const juce::String& commandLine)
{
    if (!te::runRequestFromCommandLine (commandLine))
        return false;
    if (juce::JUCEApplicationBase::getInstance() != nullptr)
        juce::JUCEApplicationBase::quit();
    return true;
}

void PluginManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (!restoring)
        storeKnownPluginList();
}

void PluginManager::storeKnownPluginList()
{
    auto xml = knownPluginList.createXml();
    if (xml == nullptr)
        return;

    // Types of formats the engine cannot scan are the host's own; it adds them at every start.
    juce::StringArray scannable;
    for (auto* format : pluginFormatManager.getFormats())
        scannable.add (format->getName());
    for (auto* e = xml->getFirstChildElement(); e != nullptr;)
    {
        auto* next = e->getNextElement();
        if (e->hasTagName ("PLUGIN") && !scannable.contains (e->getStringAttribute ("format")))
            xml->removeChildElement (e, true);
        e = next;
    }
    engine.getPropertyStorage().setXmlPropertyItem (SettingID::knownPluginList, knownPluginsItem, *xml);
}
} // namespace nq::te
