#include "nq/ampsim/chain/DeviceRow.h"

#include "nq/ampsim/chain/RigChain.h"

namespace nq::ampsim
{
using plugins::ui::ChainItem;
using plugins::ui::ChainOption;

DeviceRow::DeviceRow (RigChain& owner) : chain (owner) {}

std::vector<Module*> DeviceRow::orderedModules() const
{
    std::vector<Module*> ordered;
    if (chain.isSimpleChain())
    {
        juce::StringArray ids { "input" };
        ids.addArray (chain.getStomps());
        ids.addArray (juce::StringArray { "amp", "cab" });
        ids.addArray (chain.getPost());
        ids.add ("output");
        for (auto& id : ids)
            if (auto* module = chain.findModule (id))
                ordered.push_back (module);
    }
    else if (const auto* plan = chain.plans().getLivePlan())
        ordered.assign (plan->modules.begin(), plan->modules.begin() + plan->moduleCount);
    return ordered;
}

std::vector<ChainItem> DeviceRow::items() const
{
    const bool simple = chain.isSimpleChain();
    const auto slot = [] (const char* id)
    {
        ChainItem item;
        item.id = id;
        item.slot = true;
        return item;
    };

    std::vector<ChainItem> row;
    for (auto* module : orderedModules())
    {
        const auto& info = module->getInfo();
        if (simple && info.type == ModuleInfo::Type::amp)
            row.push_back (slot ("+stomps"));
        if (simple && info.type == ModuleInfo::Type::output)
            row.push_back (slot ("+post"));

        ChainItem item;
        item.id = info.id;
        item.name = info.name;
        item.description = info.description;
        item.bypass = chain.getBypassParameter (info.id);
        const bool effect = info.type == ModuleInfo::Type::effect || info.type == ModuleInfo::Type::postEffect;
        item.removable = item.movable = simple && effect;
        item.selected = info.id == selectedId;
        row.push_back (std::move (item));
    }
    return row;
}

std::vector<ChainOption> DeviceRow::options (const juce::String& slotId) const
{
    const bool post = slotId == "+post";
    const auto stomps = chain.getStomps(), posts = chain.getPost();
    std::vector<ChainOption> offered;
    for (auto& module : chain.getModules())
    {
        const auto& info = module->getInfo();
        if (SimpleChainLists::fitsList (info, post) && !stomps.contains (info.id) && !posts.contains (info.id))
            offered.push_back ({ info.id, info.name });
    }
    return offered;
}

void DeviceRow::add (const juce::String& slotId, const juce::String& moduleId)
{
    if (slotId == "+post")
    {
        auto list = chain.getPost();
        list.add (moduleId);
        chain.setPost (list);
    }
    else
    {
        auto list = chain.getStomps();
        list.add (moduleId);
        chain.setStomps (list);
    }
    if (chain.findModule (moduleId) != nullptr)
        select (moduleId);
}

void DeviceRow::remove (const juce::String& moduleId)
{
    auto stomps = chain.getStomps(), post = chain.getPost();
    stomps.removeString (moduleId);
    post.removeString (moduleId);
    {
        RigChain::Batch batch (chain);
        chain.setStomps (stomps);
        chain.setPost (post);
    }
    if (selectedId == moduleId)
        select ("amp");
}

void DeviceRow::move (const juce::String& moduleId, int index)
{
    auto stomps = chain.getStomps(), post = chain.getPost();
    if (stomps.contains (moduleId))
    {
        stomps.removeString (moduleId);
        stomps.insert (juce::jlimit (0, stomps.size(), index - 1), moduleId);
        chain.setStomps (stomps);
    }
    else if (post.contains (moduleId))
    {
        post.removeString (moduleId);
        post.insert (juce::jlimit (0, post.size(), index - (stomps.size() + 4)), moduleId);
        chain.setPost (post);
    }
}

void DeviceRow::select (const juce::String& moduleId)
{
    if (chain.findModule (moduleId) == nullptr || moduleId == selectedId)
        return;
    selectedId = moduleId;
    if (chain.onSelectionChanged != nullptr)
        chain.onSelectionChanged();
}
} // namespace nq::ampsim
