/*
 * Checks the two seams through which the window asks for files and shows pop-up menus. While a
 * scoped handler lives, a request goes to it and its reply reaches the caller's callback; when it
 * ends, the handler before it is in force again, or the framework's own chooser or menu if there
 * was none. The scripted tests finish within the call, whereas the framework tests have to wait on
 * the message loop, first for the dialog or menu and then for its answer.
 */
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"

#include "nq/test/ScopedEnvironment.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace nq::ui
{
namespace
{
// The one request all chooser tests send. It gives the same values on each call, so a test can
// compare what arrived with a second call.
FileChooserRequest audioRequest()
{
    return { "Import audio", juce::File(), "*.wav;*.flac",
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectMultipleItems };
}

TEST (FileChooserSeamTest, ScriptedAnswerOrCancelReachesTheCaller)
{
    const test::ScratchFolder folder ("chooser");
    // The second script is an empty list, which is how a cancelled dialog is reported.
    const juce::Array<juce::File> scripts[] = { { folder / "drums.wav", folder / "bass.flac" }, {} };
    for (const auto& script : scripts)
    {
        std::optional<FileChooserRequest> asked;
        // The handler lives for one turn of the loop, so each script is answered by a handler of
        // its own.
        const ScopedFileChooserHandler scope (
            [&] (const FileChooserRequest& request, FileChooserReply reply)
            {
                asked = request;
                reply (script);
            });

        // The optional tells a callback that never ran from one that ran with an empty list, which
        // matters for the cancel case.
        std::optional<juce::Array<juce::File>> answer;
        chooseFiles (audioRequest(), [&] (juce::Array<juce::File> files) { answer = std::move (files); });

        ASSERT_TRUE (asked.has_value());
        EXPECT_EQ (asked->title, "Import audio");
        EXPECT_EQ (asked->filePatterns, "*.wav;*.flac");
        EXPECT_EQ (asked->flags, audioRequest().flags);
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (*answer, script);
    }
}

TEST (FileChooserSeamTest, EndingAScopeBringsBackTheHandlerBefore)
{
    const test::ScratchFolder folder ("chooser");
    juce::Array<juce::File> answer;
    const auto choose = [&] { chooseFiles (audioRequest(), [&] (juce::Array<juce::File> files) { answer = files; }); };

    // The outer handler stays alive throughout; the inner one covers it only until its block ends,
    // so the same call gives inner.wav first and outer.wav after that.
    const ScopedFileChooserHandler outer ([&] (const FileChooserRequest&, FileChooserReply reply)
                                          { reply ({ folder / "outer.wav" }); });
    {
        const ScopedFileChooserHandler inner ([&] (const FileChooserRequest&, FileChooserReply reply)
                                              { reply ({ folder / "inner.wav" }); });
        choose();
        EXPECT_EQ (answer, juce::Array<juce::File> { folder / "inner.wav" });
    }
    choose();
    EXPECT_EQ (answer, juce::Array<juce::File> { folder / "outer.wav" });
}

// With no scope left the framework's chooser opens; where it finds no zenity or kdialog that is
// its own modal dialog, which the test can close as a cancel. The search path holds only `which`,
// which the framework asks, so the system's own dialogs stay out of reach wherever they are installed.
TEST (FileChooserSeamTest, FrameworkChooserIsBackWhenTheScopeEnds)
{
    const test::ScratchFolder bin ("path");
    ASSERT_TRUE (juce::File ("/usr/bin/which").createSymbolicLink (bin / "which", false));
    const test::ScopedEnvironment path ("PATH", bin.get().getFullPathName().toStdString());
    const auto onPath = [] (const char* program)
    {
        // `which` ends with code 0 only if it finds the program. Failing to start or to finish
        // within a minute counts as not found.
        juce::ChildProcess which;
        return which.start (juce::StringArray { "which", program }) && which.waitForProcessToFinish (60000) &&
               which.getExitCode() == 0;
    };
    // This check comes first because a broken probe would report every program as absent, and the
    // two checks below would then pass without meaning anything.
    ASSERT_TRUE (onPath ("which")) << "the framework's way of looking works";
    ASSERT_FALSE (onPath ("zenity"));
    ASSERT_FALSE (onPath ("kdialog"));

    {
        // Installs a handler and ends it at once. It would reply immediately, so the missing
        // answer below shows that it is no longer asked.
        const ScopedFileChooserHandler scope ([] (const FileChooserRequest&, FileChooserReply reply) { reply ({}); });
    }
    std::optional<juce::Array<juce::File>> answer;
    chooseFiles (audioRequest(), [&] (juce::Array<juce::File> files) { answer = std::move (files); });
    EXPECT_FALSE (answer.has_value());

    // The dialog appears only once the message loop has run. The cast then makes sure the modal
    // component is the framework's own chooser and not some other box.
    ASSERT_TRUE (test::waitUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    // Leaving the modal state with 0 counts as a cancel, so the callback gets an empty list, and
    // it gets it later through the message loop.
    dialog->exitModalState (0);
    ASSERT_TRUE (test::waitUntil ([&] { return answer.has_value(); }));
    EXPECT_TRUE (answer->isEmpty());
}

// The ids start at 10, which keeps them apart from 0, the answer for a menu closed without a
// choice.
juce::PopupMenu clipMenu()
{
    juce::PopupMenu menu;
    menu.addItem (10, "Cut");
    menu.addItem (11, "Copy");
    menu.addItem (12, "Paste");
    return menu;
}

TEST (MenuSeamTest, ScriptedAnswerReachesTheCaller)
{
    // The script picks by the text it sees, as a user would.
    for (const auto* label : { "Copy", "Paste" })
    {
        const ScopedMenuHandler scope (
            [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, MenuReply reply)
            {
                // Returns on the first match, so the reply is called exactly once. If no text
                // matches, the answer is 0 and the comparison below fails.
                for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                    if (items.getItem().text == label)
                        return reply (items.getItem().itemID);
                reply (0);
            });
        std::optional<int> answer;
        showMenu (clipMenu(), {}, [&] (int id) { answer = id; });
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (*answer, juce::String (label) == "Copy" ? 11 : 12);
    }
}

TEST (MenuSeamTest, EndingAScopeBringsBackTheHandlerBefore)
{
    // Starts at a value neither handler gives, so a callback that never ran cannot pass for an
    // answer.
    int answer = -1;
    const ScopedMenuHandler outer ([] (juce::PopupMenu, const juce::PopupMenu::Options&, MenuReply reply)
                                   { reply (10); });
    {
        const ScopedMenuHandler inner ([] (juce::PopupMenu, const juce::PopupMenu::Options&, MenuReply reply)
                                       { reply (0); });
        showMenu (clipMenu(), {}, [&] (int id) { answer = id; });
        EXPECT_EQ (answer, 0);
    }
    showMenu (clipMenu(), {}, [&] (int id) { answer = id; });
    EXPECT_EQ (answer, 10);
}

TEST (MenuSeamTest, FrameworkMenuIsBackWhenTheScopeEnds)
{
    {
        const ScopedMenuHandler scope ([] (juce::PopupMenu, const juce::PopupMenu::Options&, MenuReply reply)
                                       { reply (11); });
    }
    std::optional<int> answer;
    // The framework's menu is shown without waiting for the user, so the call returns before there
    // is an answer.
    showMenu (clipMenu(), {}, [&] (int id) { answer = id; });
    EXPECT_FALSE (answer.has_value());

    // The menu is open once there is one to dismiss; dismissing answers 0.
    ASSERT_TRUE (test::waitUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    // The dismissed menu reports its result through the message loop, so the answer has to be
    // waited for too.
    ASSERT_TRUE (test::waitUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (*answer, 0);
}
} // namespace
} // namespace nq::ui
