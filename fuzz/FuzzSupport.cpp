#include "FuzzSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace nq::fuzz
{
namespace
{
class Silent : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

juce::File& home()
{
    static juce::File folder;
    return folder;
}
} // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // In memory where the machine has it: every input is written as a file, which a disk makes slow.
    std::error_code ignored;
    const std::filesystem::path memory ("/dev/shm");
    const bool inMemory = std::filesystem::is_directory (memory, ignored) && ::access (memory.c_str(), W_OK) == 0;
    std::string pattern = ((inMemory ? memory : std::filesystem::temp_directory_path()) / "nq-fuzz-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();
    home() = juce::File (pattern);
    ::setenv ("HOME", pattern.c_str(), 1);
    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        ::setenv (variable, (pattern + "/" + variable).c_str(), 1);
    // Plug-ins installed on the machine are never loaded: the LV2 world reads an empty folder only.
    const auto plugins = pattern + "/lv2";
    std::filesystem::create_directories (plugins);
    ::setenv ("LV2_PATH", plugins.c_str(), 1);
    // Kept to the end of the process: the readers post to it and the framework's singletons outlive any scope here.
    new juce::ScopedJuceInitialiser_GUI();
    static Silent silent;
    juce::Logger::setCurrentLogger (&silent);
    std::atexit ([] { home().deleteRecursively(); });
}

juce::File scratchFolder()
{
    // Emptied rather than made again: most inputs leave a file or two, and the folder's own removal
    // and creation cost more than the reader's work on a small input.
    const std::filesystem::path folder = home().getChildFile ("input").getFullPathName().toStdString();
    std::error_code ignored;
    if (!std::filesystem::create_directory (folder, ignored))
        for (const auto& entry : std::filesystem::directory_iterator (folder, ignored))
            std::filesystem::remove_all (entry.path(), ignored);
    return home().getChildFile ("input");
}

juce::File writeInput (const juce::String& name, std::string_view bytes)
{
    auto file = home().getChildFile ("input").getChildFile (name);
    writeInputAt (file.getFullPathName().toStdString(), bytes);
    return file;
}

void writeInputAt (const std::filesystem::path& path, std::string_view bytes)
{
    // One plain write: the readers see a whole file, and no temporary is made and renamed per input.
    const auto open = [&path] { return ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); };
    int descriptor = open();
    if (descriptor < 0 && errno == ENOENT)
    {
        std::error_code ignored;
        std::filesystem::create_directories (path.parent_path(), ignored);
        descriptor = open();
    }
    if (descriptor < 0)
        std::abort();
    for (std::size_t done = 0; done < bytes.size();)
    {
        const auto written = ::write (descriptor, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            std::abort();
        done += static_cast<std::size_t> (written);
    }
    ::close (descriptor);
}
} // namespace nq::fuzz
