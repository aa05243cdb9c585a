#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace nq::te
{
class EngineBase;

/** The engine's plug-in formats (VST3, LV2), its list of known plug-ins (kept in the
    engine's settings) and the one function through which every plug-in instance is made.
    When the engine behaviour allows it, plug-ins are scanned in a child process, so a
    plug-in that crashes while it is scanned is blacklisted instead of ending the program. */
class PluginManager : private juce::ChangeListener
{
public:
    /** Makes a plug-in instance: description, sample rate, block size, error text to fill. */
    using CreatePluginInstanceFunction = std::function<std::unique_ptr<juce::AudioPluginInstance> (
        const juce::PluginDescription&, double sampleRate, int blockSize, juce::String& errorMessage)>;

    explicit PluginManager (EngineBase& engine);
    ~PluginManager() override;

    /** The most known plug-ins read back from the settings; far above any real system. */
    static constexpr int maxKnownPlugins = 5000;

    /** Reads the stored list, hooks up storing it and, if allowed, out-of-process scanning. */
    void initialise();

    juce::AudioPluginFormatManager pluginFormatManager;
    /** Stored in the engine's settings, except types of formats the manager has no format for. */
    juce::KnownPluginList knownPluginList;

    /** Replaceable by the host (to add its own plug-in format); by default it asks the
        format manager. */
    CreatePluginInstanceFunction createPluginInstance;

    /** Makes an instance through `createPluginInstance`; null with the reason on failure. */
    std::unique_ptr<juce::AudioPluginInstance> createNewPlugin (const juce::PluginDescription& description,
                                                                double sampleRate, int blockSize,
                                                                juce::String& errorMessage);

    /** True when scans run in a child process. */
    bool usesSeparateProcessForScanning() const noexcept { return scansOutOfProcess; }

    /** The program started as scan worker; by default this program itself. */
    void setScanWorkerExecutable (const juce::File& executable) { workerExecutable = executable; }
    const juce::File& getScanWorkerExecutable() const noexcept { return workerExecutable; }

    /** Seconds one file may take in the child before it counts as failed. */
    void setScanTimeoutSeconds (int seconds) { scanTimeoutSeconds = seconds; }

    /** When the command line is the one the engine starts its scan worker with, scans the
        requested file in this process, hands the result back and asks the application to
        quit; returns true then. Returns false for any other command line. */
    static bool startChildProcessPluginScan (const juce::String& commandLine);

private:
    class OutOfProcessScanner;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void storeKnownPluginList();

    EngineBase& engine;
    juce::File workerExecutable { juce::File::getSpecialLocation (juce::File::currentExecutableFile) };
    int scanTimeoutSeconds = 120;
    bool scansOutOfProcess = false, restoring = false, initialised = false;

    JUCE_DECLARE_NON_COPYABLE (PluginManager)
};
} // namespace nq::te
