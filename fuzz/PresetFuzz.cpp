// Each product's preset files: the input is put in the product's user preset folder as a ".nqpreset"
// file, the presets are listed again and that one is loaded, as the preset bar does; then the processor
// plays one block. Ondrel's favourites list is read too. The first byte picks the product.
#include "FuzzSupport.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/wave/WaveProcessor.h"

namespace
{
// Holds one processor per type, built on the first call and handed back by every later one, so
// what an input changes in it is still there for the next. It is never deleted, so no destructor
// runs at exit.
template <typename Processor>
Processor& product()
{
    static auto* processor = []
    {
        auto* made = new Processor();
        // The 64 samples set here and passed to prepareToPlay match the block loadPreset plays.
        made->setRateAndBufferSizeDetails (48000.0, 64);
        made->prepareToPlay (48000.0, 64);
        return made;
    }();
    return *processor;
}

// Leaves the folder with this input's file alone, so a preset from an earlier input can't be
// listed again. The file has to be written before the rescan for the list to pick it up.
void loadPreset (juce::AudioProcessor& processor, nq::plugins::presets::PresetManager& presets,
                 std::string_view content)
{
    const auto folder = presets.getUserDirectory();
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Fuzz.nqpreset");
    file.replaceWithData (content.data(), content.size());
    presets.rescanUserPresets();
    const auto& list = presets.getPresets();
    // If the file isn't listed, nothing is loaded and the block below plays with the state the
    // processor already had.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].factory && list[i].file == file)
            presets.load (static_cast<int> (i));

    // At least two channels, even for a product with fewer outputs. Both notes fall inside the 64
    // samples, at 0 and 48.
    juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 48);
    processor.processBlock (buffer, midi);
}
} // namespace

// Building all four here keeps their construction out of the first inputs' time.
NQ_FUZZ_INITIALISE
{
    nq::fuzz::setUp();
    product<nq::ampsim::AmpSimProcessor>();
    product<nq::wave::WaveProcessor>();
    product<nq::drums::DrumsProcessor>();
    product<nq::piano::PianoProcessor>();
    return 0;
}

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    if (size == 0)
        return 0;
    const auto content = nq::fuzz::textOf (data, size, 1);
    switch (data[0] % 5)
    {
        case 0:
        {
            auto& processor = product<nq::ampsim::AmpSimProcessor>();
            loadPreset (processor, *processor.getPresetManager(), content);
            break;
        }
        case 1:
        {
            auto& processor = product<nq::wave::WaveProcessor>();
            loadPreset (processor, processor.getPresetManager(), content);
            break;
        }
        case 2:
        {
            auto& processor = product<nq::drums::DrumsProcessor>();
            loadPreset (processor, processor.getPresetManager(), content);
            break;
        }
        case 3:
        {
            auto& processor = product<nq::piano::PianoProcessor>();
            loadPreset (processor, processor.getPresetManager(), content);
            break;
        }
        default:
        {
            // Ondrel's favourites: one preset name a line.
            auto& processor = product<nq::wave::WaveProcessor>();
            const auto file = nq::fuzz::scratchFolder().getChildFile ("favourites.txt");
            file.replaceWithData (content.data(), content.size());
            // The library is new for each input, but the preset manager and parameters under it
            // are the shared processor's. No block is played here.
            nq::wave::presets::PresetLibrary library (processor.getPresetManager(), processor.getParameterState(),
                                                      file);
            library.loadFavourites();
            break;
        }
    }
    return 0;
}
