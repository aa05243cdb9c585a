#include "nq/app/AppDataFolder.h"
#include "nq/app/HangWatchdog.h"
#include "nq/app/LogFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <nq/BuildInfo.h>

#include <iostream>

namespace
{
juce::String versionText()
{
    return juce::String(nq::build::versionNumber()) + " (beta, " + nq::build::sourceRevision() + ")";
}

class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow()
        : juce::DocumentWindow("Tolvane", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        setResizable(true, true);
        centreWithSize(1280, 720);
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class Application : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Tolvane"; }
    const juce::String getApplicationVersion() override { return versionText(); }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override
    {
        if (commandLine.contains("--version"))
        {
            std::cout << "Tolvane " << versionText() << std::endl;
            quit();
            return;
        }
        logger = nq::app::startRunLogging (nq::app::appDataFolder(), versionText());
        hangWatchdog = std::make_unique<nq::app::HangWatchdog> (nq::app::appDataFolder().getChildFile ("Haenger"),
                                                                nq::app::HangWatchdog::AudioProbe {});
        window = std::make_unique<MainWindow>();
    }

    void shutdown() override
    {
        window.reset();
        hangWatchdog.reset();
        if (logger != nullptr)
        {
            juce::Logger::writeToLog ("Beendet");
            juce::Logger::setCurrentLogger (nullptr);
            logger.reset();
        }
    }

private:
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<nq::app::HangWatchdog> hangWatchdog;
    std::unique_ptr<MainWindow> window;
};
} // namespace

START_JUCE_APPLICATION(Application)
