// The board editor's two domains: the Amp Builder's amplifier and the Effect Builder's pedal.
#include "nq/ampsim/schematic/BuilderDomain.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/chain/RigChain.h"

namespace nq::ampsim
{
namespace
{
// Presents the processor's amp circuit to the board editor. Circuit and undo manager are fetched
// from the processor at each call; the starting points come from the models of the rig's amp
// module.
class AmpDomain final : public BuilderDomain
{
public:
    explicit AmpDomain (AmpSimProcessor& p) : processor (p)
    {
        // Without a chain, without an "amp" module or with one of another type, the pointer stays
        // null and the template list is empty. The lookup happens once, so the module must live as
        // long as this domain.
        if (auto* chain = p.getChain())
            amp = dynamic_cast<AmpModule*> (chain->findModule ("amp"));
    }

    // The processor must already have a circuit here, since the pointer is dereferenced unchecked.
    // The editor keeps the reference, so that object must also outlive the editor.
    plugins::graph::GraphDocument& document() override { return *processor.getAmpCircuit(); }
    juce::UndoManager& undo() override { return *processor.getAmpCircuitUndo(); }
    const plugins::graph::NodeCatalog& catalog() const override { return circuit::catalog(); }
    std::vector<plugins::graph::Issue> validate() override { return circuit::validate (document()); }
    juce::String describeNode (const juce::String& id) override { return circuit::describeNode (document(), id); }

    // Lists one entry per visited channel. The position in this list is the index that
    // loadTemplate expects, so both must walk through forEachTemplate.
    std::vector<Template> templates() override
    {
        std::vector<Template> list;
        forEachTemplate (
            [&] (const AmpModel& model, int channel)
            {
                list.push_back ({ model.name + " / " + juce::translate (model.channels[(size_t)channel].name) });
                // False keeps the walk going to the end.
                return false;
            });
        return list;
    }

    void loadTemplate (int index) override
    {
        // Counts visits until the wanted one. With models of one and three channels, index 2 skips
        // the first model's channel and the second model's channel 0, then builds from its channel
        // 1 and stops. A negative or too large index matches no visit and leaves the document
        // alone.
        int i = 0;
        forEachTemplate (
            [&] (const AmpModel& model, int channel)
            {
                if (i++ != index)
                    return false;
                circuit::buildFromModel (document(), model, channel);
                return true;
            });
    }

    core::Result<void> apply() override { return processor.applyAmpCircuit(); }
    juce::String backgroundAssetId() const override { return "builder-background/amp"; }
    juce::String fileExtension() const override { return ".nqamp"; }
    juce::File folder() const override { return AmpSimProcessor::userAmpDirectory(); }
    juce::String openTooltip() const override { return juce::translate ("Open a saved amp (.nqamp)"); }
    juce::String saveTooltip() const override { return juce::translate ("Save the amp as a file (.nqamp)"); }
    juce::String applyTooltip() const override { return juce::translate ("Play this amp in Brasko"); }

private:
    /** Every channel of every built-in model, in order, until the visitor returns true. */
    template <typename Visit>
    void forEachTemplate (Visit&& visit) const
    {
        if (amp == nullptr)
            return;
        const auto& models = amp->getModels();
        // Stops before the custom model's index, so that model is not offered as a starting point;
        // the size test covers an index beyond the end of the list.
        for (int m = 0; m < amp->getCustomModelIndex() && m < (int)models.size(); ++m)
            for (int c = 0; c < (int)models[(size_t)m].channels.size(); ++c)
                if (visit (models[(size_t)m], c))
                    return;
    }

    AmpSimProcessor& processor;
    // Not owned; null when the rig has no amp module.
    AmpModule* amp = nullptr;
};

// The same adapter over the pedal circuit. Its starting points come from a list of names, so it
// needs no module from the rig.
class PedalDomain final : public BuilderDomain
{
public:
    explicit PedalDomain (AmpSimProcessor& p) : processor (p) {}

    plugins::graph::GraphDocument& document() override { return *processor.getPedalCircuit(); }
    juce::UndoManager& undo() override { return *processor.getPedalCircuitUndo(); }
    const plugins::graph::NodeCatalog& catalog() const override { return pedal::catalog(); }
    std::vector<plugins::graph::Issue> validate() override { return pedal::validate (document()); }
    juce::String describeNode (const juce::String& id) override { return pedal::describeNode (document(), id); }

    std::vector<Template> templates() override
    {
        std::vector<Template> list;
        for (const auto& name : pedal::templateNames())
            list.push_back ({ name });
        return list;
    }

    void loadTemplate (int index) override
    {
        // The index counts positions in templateNames(), the order in which templates() lists
        // them; anything outside is dropped before it reaches buildTemplate.
        if (index >= 0 && index < pedal::templateNames().size())
            pedal::buildTemplate (document(), index);
    }

    core::Result<void> apply() override { return processor.applyPedalCircuit(); }
    juce::String backgroundAssetId() const override { return "builder-background/fx"; }
    juce::String fileExtension() const override { return ".nqpedal"; }
    juce::File folder() const override { return AmpSimProcessor::userPedalDirectory(); }
    juce::String openTooltip() const override { return juce::translate ("Open a saved pedal (.nqpedal)"); }
    juce::String saveTooltip() const override { return juce::translate ("Save the pedal as a file (.nqpedal)"); }
    juce::String applyTooltip() const override { return juce::translate ("Play this pedal in Brasko"); }

private:
    AmpSimProcessor& processor;
};
} // namespace

// The domain keeps a reference to the processor, which must therefore outlive it.
std::unique_ptr<BuilderDomain> makeAmpBuilderDomain (AmpSimProcessor& processor)
{
    return std::make_unique<AmpDomain> (processor);
}
std::unique_ptr<BuilderDomain> makePedalBuilderDomain (AmpSimProcessor& processor)
{
    return std::make_unique<PedalDomain> (processor);
}
} // namespace nq::ampsim
