#include "FuzzSupport.h"

#include <cstdlib>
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
    std::string pattern = (std::filesystem::temp_directory_path() / "nq-fuzz-XXXXXX").string();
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
    std::atexit ([]
                 { home().deleteRecursively(); });
}

juce::File scratchFolder()
{
    auto folder = home().getChildFile ("input");
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::File writeInput (const juce::String& name, std::string_view bytes)
{
    auto file = home().getChildFile ("input").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}
} // namespace nq::fuzz
