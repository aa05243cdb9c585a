#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <juce_data_structures/juce_data_structures.h>

namespace nq::products
{
/** One product's remembered 3D-view choice: a properties file named after the application,
    "~/.<name>/<name>.settings" on Linux, key "enabled". A missing, unreadable or refused file
    reads as enabled (and every other flag as its default); a changed value is written at once,
    through the atomic writer. A file that is not a small regular XML properties file is never
    parsed by the framework and never overwritten: the store then keeps its value in memory only. */
class ViewSettingsStore
{
public:
    explicit ViewSettingsStore (const juce::String& applicationName);

    bool isEnabled() const;
    void setEnabled (bool enabled);

    /** Any other remembered switch of the product's views; a missing key reads as fallback. */
    bool getFlag (const juce::String& key, bool fallback) const;
    void setFlag (const juce::String& key, bool value);

    /** The file this store writes (whether or not it may write it). */
    juce::File getFile() const { return file; }
    /** Writes a change that could not be written yet; false when nothing could be written. */
    bool saveNow();

    static juce::PropertiesFile::Options optionsFor (const juce::String& applicationName);

private:
    juce::File file;
    juce::PropertySet values;
    bool writable = true, pending = false;
};

/** The static face a product's editor uses: Product supplies
    `static constexpr const char* applicationName`. The store is made on first use and
    lives until the library is unloaded. */
template <typename Product>
class ViewSettings
{
public:
    static bool isEnabled() { return settingsFile().isEnabled(); }
    static void setEnabled (bool enabled) { settingsFile().setEnabled (enabled); }
    /** The render quality is not stored. */
    static nq::plugins::ui3d::Quality getQuality() { return nq::plugins::ui3d::Quality::medium; }

    static ViewSettingsStore& settingsFile()
    {
        static ViewSettingsStore store { juce::String (Product::applicationName) };
        return store;
    }
};
} // namespace nq::products
