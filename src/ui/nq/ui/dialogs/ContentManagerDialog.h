#pragma once

#include "nq/core/Error.h"
#include "nq/services/ServicesFwd.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace nq::ui
{
class ThreadKeeper;

/** Downloads, installs and removes the catalogue's content packages and keeps the list of the
    user's own SFZ folders; one download at a time on a worker thread, polled at 10 Hz. Closing
    it during a download asks the worker to stop and waits up to 10 s; a worker still blocked
    then goes to the keeper. Message thread only, but for the worker. */
class ContentManagerDialog
    : public juce::Component
    , private juce::Timer
{
public:
    struct PackageRow
    {
        juce::String packageId;
        juce::Label nameLabel, detailsLabel, statusLabel;
        IconButton actionButton { Icon::export_, {}, {} };
    };

    struct UserFolderRow
    {
        juce::File folder;
        juce::Label pathLabel, infoLabel;
        IconButton removeButton;
        UserFolderRow();
    };

    /** The running download: the content service's install with its two callbacks. */
    class Worker : public juce::Thread
    {
    public:
        Worker (services::ContentService&, juce::String packageId);
        ~Worker() override;
        void run() override;

        const juce::String packageId;
        std::atomic<float> progress { 0.0f };
        std::atomic<bool> finished { false };
        core::Result<void> result; // written before finished is set, read after it is seen

    private:
        services::ContentService& content;
    };

    /** How long closing the dialog waits for a running download to stop. */
    static constexpr int stopTimeoutMs = 10000;

    /** Opens the dialog in a window of its own without blocking. */
    static void show (services::ContentService&, ThreadKeeper&, std::function<void()> onChanged);
    /** Closes the windows that show opened (at shut-down, before the keeper and the services go). */
    static void closeAll();

    ContentManagerDialog (services::ContentService&, ThreadKeeper&);
    ~ContentManagerDialog() override;

    /** Called after every successful change; may be empty. */
    std::function<void()> onChanged;

    void refreshRows();
    juce::String getStatusText (const juce::String& packageId) const;
    void startInstall (const juce::String& packageId);
    void removePackage (const juce::String& packageId);
    void chooseUserFolder();
    void addUserFolder (const juce::File&);
    void removeUserFolder (const juce::File&);
    void report (const core::Result<void>&);
    void rebuildUserRows();

    void paint (juce::Graphics&) override;
    void resized() override;

    // the parts, for tests
    int getNumPackageRows() const noexcept { return (int)packageRows.size(); }
    PackageRow& getPackageRow (int index) noexcept { return *packageRows[(size_t)index]; }
    int getNumFolderRows() const noexcept { return (int)folderRows.size(); }
    UserFolderRow& getFolderRow (int index) noexcept { return *folderRows[(size_t)index]; }
    bool isDownloading() const noexcept { return worker != nullptr; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::Label& getIntroLabel() noexcept { return introLabel; }
    juce::Label& getHeadingLabel() noexcept { return headingLabel; }
    juce::Label& getEmptyHintLabel() noexcept { return emptyHintLabel; }
    IconButton& getAddButton() noexcept { return addButton; }

private:
    void timerCallback() override;
    void showError (const core::Error&);
    void stopWorker();

    services::ContentService& content;
    ThreadKeeper& keeper;
    std::vector<std::unique_ptr<PackageRow>> packageRows;
    std::unique_ptr<Worker> worker;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::TextButton cancelButton;
    juce::Label introLabel, headingLabel, emptyHintLabel;
    IconButton addButton;
    std::vector<std::unique_ptr<UserFolderRow>> folderRows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContentManagerDialog)
    JUCE_DECLARE_NON_COPYABLE (ContentManagerDialog)
};
} // namespace nq::ui
