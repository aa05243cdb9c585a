/*
 * Keeps one project per folder and the files registered with each, and resolves an item reference
 * back to its file. Both adding methods look for an existing entry first, so repeating a call
 * returns the same object. Ids are hashed from paths, and all lookups are linear searches.
 */
#include "nq/te/core/ProjectManager.h"

namespace nq::te
{
namespace
{
/** A positive id from a path; the same path always gives the same id. */
int idFromText (const juce::String& text, int salt)
{
    // Projects use salt 0, which leaves the hash unchanged; items use salt 1.
    auto h = (juce::uint64)text.hashCode64() ^ ((juce::uint64) (juce::uint32)salt * 0x9e3779b97f4a7c15ull);
    // The remainder lies between 0 and 1999999999; 0 is then replaced by 1, because ProjectItemID
    // treats 0 as invalid.
    auto id = (int)(h % 2000000000ull);
    return id == 0 ? 1 : id;
}
} // namespace

ProjectItem::ProjectItem (ProjectItemID i, const juce::File& f, juce::String t, juce::String n, juce::String d,
                          Category c)
    : itemID (i), file (f), type (std::move (t)), name (std::move (n)), description (std::move (d)), category (c)
{
}

//==============================================================================
Project::Project (const juce::File& f) : folder (f), projectID (idFromText (f.getFullPathName(), 0)) {}

// Call it before adding items, since each item carries the project id it was created with.
void Project::createNewProjectID() { projectID = juce::Random::getSystemRandom().nextInt ({ 1, 2000000000 }); }

int Project::makeItemID (const juce::File& f) const
{
    // Hashes the path relative to the project folder, so the result does not depend on where the
    // folder lies.
    auto id = idFromText (f.getRelativePathFrom (folder), 1);
    // two files whose paths collide get the next free number
    for (bool taken = true; taken;)
    {
        taken = false;
        for (auto* item : items)
            if (item->getID().itemID == id)
            {
                taken = true;
                // Goes up by one and wraps from 2000000000 to 1, never giving 0. An item checked
                // earlier may hold the new number, hence another pass: with items 9 and 8, a new 8
                // becomes 9, then 10 in the second pass, and the third finds it free.
                id = id % 2000000000 + 1;
            }
    }
    return id;
}

ProjectItem::Ptr Project::createNewItem (const juce::File& f, const juce::String& type, const juce::String& name,
                                         const juce::String& description, ProjectItem::Category category,
                                         bool atTopOfList)
{
    // The existing item keeps its own type, name, description and category; the arguments are
    // dropped.
    if (auto existing = getItemForFile (f))
        return existing;
    ProjectItem::Ptr item = new ProjectItem ({ projectID, makeItemID (f) }, f, type, name, description, category);
    // Index -1 appends to the end of the array.
    items.insert (atTopOfList ? 0 : -1, item);
    return item;
}

ProjectItem::Ptr Project::getItemForFile (const juce::File& f) const
{
    for (auto* item : items)
        if (item->getSourceFile() == f)
            return item;
    return {};
}

ProjectItem::Ptr Project::getItemForID (ProjectItemID id) const
{
    for (auto* item : items)
        if (item->getID() == id)
            return item;
    return {};
}

//==============================================================================
ProjectManager::ProjectManager (EngineBase& e) : engine (e) {}

Project::Ptr ProjectManager::getProject (const juce::File& folder) const
{
    for (auto* p : projects)
        if (p->getProjectFolder() == folder)
            return p;
    return {};
}

Project::Ptr ProjectManager::addProjectToList (const juce::File& folder)
{
    // Looked up before the directory check, so a listed project is still returned after its folder
    // has gone from disk.
    if (auto existing = getProject (folder))
        return existing;
    if (!folder.isDirectory())
        return {};
    Project::Ptr p = new Project (folder);
    projects.add (p);
    return p;
}

Project::Ptr ProjectManager::getProjectFromID (int projectID) const
{
    for (auto* p : projects)
        if (p->getProjectID() == projectID)
            return p;
    return {};
}

juce::File ProjectManager::findSourceFile (ProjectItemID id) const
{
    if (auto p = getProjectFromID (id.projectID))
        if (auto item = p->getItemForID (id))
            return item->getSourceFile();
    return {};
}
} // namespace nq::te
