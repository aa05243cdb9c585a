#pragma once

#include "nq/te/core/ProjectItemID.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
class EngineBase;

/** A file registered with a project: an edit, or media the project uses. */
class ProjectItem : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ProjectItem>;

    /** Categories of items. */
    enum class Category
    {
        none = 0,
        edit = 1,
        recorded = 2,
        exports = 3,
        rendered = 4,
        imported = 5,
        archives = 6,
        video = 7
    };

    ProjectItem (ProjectItemID id, const juce::File& file, juce::String type, juce::String name,
                 juce::String description, Category category);

    ProjectItemID getID() const noexcept { return itemID; }
    const juce::File& getSourceFile() const noexcept { return file; }
    const juce::String& getType() const noexcept { return type; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getDescription() const noexcept { return description; }
    Category getCategory() const noexcept { return category; }

private:
    ProjectItemID itemID;
    juce::File file;
    juce::String type, name, description;
    Category category;
};

/** A project folder known to the project manager, with its items. The project id and
    every item id are derived from the folder and file paths, so that reopening a
    project gives its edit the same item reference again and does not mark it changed. */
class Project : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Project>;

    explicit Project (const juce::File& folder);

    const juce::File& getProjectFolder() const noexcept { return folder; }
    /** Never 0 once the project is known. */
    int getProjectID() const noexcept { return projectID; }
    /** Gives the project a new id (only needed when it has none). */
    void createNewProjectID();
    /** Projects are kept by the manager for the engine's lifetime; there is nothing to write. */
    bool save() { return true; }

    /** Registers a file (an existing entry for the same file is returned instead). */
    ProjectItem::Ptr createNewItem (const juce::File&, const juce::String& type, const juce::String& name,
                                    const juce::String& description, ProjectItem::Category, bool atTopOfList);
    ProjectItem::Ptr getItemForFile (const juce::File&) const;
    ProjectItem::Ptr getItemForID (ProjectItemID) const;
    int getNumItems() const noexcept { return items.size(); }
    ProjectItem::Ptr getItem (int index) const { return items[index]; }

private:
    juce::File folder;
    int projectID = 0;
    juce::ReferenceCountedArray<ProjectItem> items;

    int makeItemID (const juce::File&) const;
};

/** The engine's list of projects, one per project folder. */
class ProjectManager
{
public:
    explicit ProjectManager (EngineBase&);

    /** The project of a folder, or null when the folder is not in the list. */
    Project::Ptr getProject (const juce::File& folder) const;
    /** Adds a folder to the list (at the end) and returns its project; an existing entry is returned as it is.
        Null for a folder that does not exist. */
    Project::Ptr addProjectToList (const juce::File& folder);
    /** The project whose id this is, or null. */
    Project::Ptr getProjectFromID (int projectID) const;
    /** The registered file an item reference names, or an empty file. */
    juce::File findSourceFile (ProjectItemID) const;

    int getNumProjects() const noexcept { return projects.size(); }

private:
    [[maybe_unused]] EngineBase& engine;
    juce::ReferenceCountedArray<Project> projects;
};
} // namespace nq::te
