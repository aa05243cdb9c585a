#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace nq::test
{
/** A fresh, empty folder of its own inside the test program's private home, removed with
    everything in it at the end. The name only makes a stray folder recognisable. */
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& name = "scratch");
    ~ScratchFolder();

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& child) const { return folder.getChildFile (child); }
    /** The same folder for code that works with the standard library's paths. */
    std::filesystem::path path() const { return folder.getFullPathName().toStdString(); }

private:
    juce::File folder;
};
} // namespace nq::test
