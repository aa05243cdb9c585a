#include "nq/app/LogFiles.h"

#include "nq/app/CrashReports.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace nq::app
{
namespace
{
// Creates the file only when it does not exist yet, so two instances never share a name.
// False only when the name is taken; any other failure leaves the logger to write nothing.
bool nameIsTaken (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST;
    ::close (fd);
    return false;
}
} // namespace

void deleteOldestFiles (const juce::File& folder, int keep)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.log", juce::File::FollowSymlinks::yes);
    if (files.size() <= keep)
        return;

    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() > b.getLastModificationTime(); });

    for (int i = std::max (keep, 0); i < files.size(); ++i)
        files.getReference (i).deleteFile();
}

juce::String logWelcomeMessage (const juce::String& versionText)
{
    return "Tolvane " + versionText + ", " + juce::SystemStats::getOperatingSystemName();
}

std::unique_ptr<juce::FileLogger> openRunLog (const juce::File& logFolder, juce::Time startTime,
                                              const juce::String& welcomeMessage)
{
    const auto baseName = "Tolvane " + startTime.formatted ("%Y-%m-%d %H-%M-%S");

    auto file = logFolder.getChildFile (baseName + ".log");
    for (int number = 2; nameIsTaken (file) && number < 1000; ++number)
        file = logFolder.getChildFile (baseName + " (" + juce::String (number) + ").log");

    // The file is new and empty, so the logger must not trim (a size limit of 0 would delete it).
    return std::make_unique<juce::FileLogger> (file, welcomeMessage, -1);
}

std::unique_ptr<juce::FileLogger> startRunLogging (const juce::File& appData, const juce::String& versionText)
{
    const auto logFolder = appData.getChildFile ("Logs");
    logFolder.createDirectory();
    deleteOldestFiles (logFolder, olderLogFilesKept);

    auto logger = openRunLog (logFolder, juce::Time::getCurrentTime(), logWelcomeMessage (versionText));
    juce::Logger::setCurrentLogger (logger.get());
    installCrashHandler (appData.getChildFile ("Absturz"), logger->getLogFile());
    return logger;
}
} // namespace nq::app
