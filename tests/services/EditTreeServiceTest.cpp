/*
 * Runs a minimal service built on EditTreeService and reads from one shared string which listeners
 * were told and in what order. Writes to the edit's root wake the service through an asynchronous
 * update, so their notices reach the string only when the message loop is pumped. Opening or
 * closing a project tells the listeners at once, without the pump.
 */
#include "NoticeTakers.h"
#include "ServicesFixture.h"

#include "nq/services/project/EditTreeService.h"
#include "nq/te/model/Edit.h"
#include "nq/test/WaitUntil.h"

#include <string>

namespace
{
using nq::test::NamedNoticeTaker;
using nq::test::NoticeTaker;

const juce::Identifier watchedProperty { "nqWatched" };

/** The least a service built on the base does: it wakes on one property of the edit's root. */
class WatchingService : public nq::services::EditTreeService<NoticeTaker>
{
public:
    explicit WatchingService (nq::services::ProjectService& projects)
        : EditTreeService (projects, &NoticeTaker::changed)
    {
    }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        // Repeated triggers before the loop turns fold into one pending callback, so two writes in
        // one turn give one notice.
        if (property == watchedProperty)
            triggerAsyncUpdate();
    }
};
} // namespace

class EditTreeServiceTest : public nq::test::ServicesTest
{
protected:
    // Pass a new value each time: a ValueTree reports no change when a property already holds the
    // value set.
    void touch (juce::ValueTree tree, int value) { tree.setProperty (watchedProperty, value, nullptr); }

    std::string log;
    NamedNoticeTaker a { log, 'a' }, b { log, 'b' };
};

TEST_F (EditTreeServiceTest, ChangesInOneTurnGiveOneNoticeToEachListenerInTheOrderAdded)
{
    WatchingService service (*projectService);
    service.addListener (b);
    // Added after b, so "ba" can only come from the order of adding.
    service.addListener (a);
    touch (edit().state, 1);
    touch (edit().state, 2);
    edit().state.setProperty ("nqUnwatched", 3, nullptr);
    EXPECT_EQ (log, "") << "told only from the message loop";
    nq::test::deliverPendingMessages();
    EXPECT_EQ (log, "ba");

    service.removeListener (b);
    touch (edit().state, 4);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (log, "baa");
}

TEST_F (EditTreeServiceTest, AnotherProjectIsToldAtOnceAndOnlyItsEditIsHeardFromThen)
{
    WatchingService service (*projectService);
    service.addListener (a);
    // A ValueTree is a counted handle, so this copy keeps the old root writable after its project
    // has gone.
    const auto oldTree = edit().state;
    touch (oldTree, 1);

    auto created = projectService->createProject (folder.get(), "Other");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    // The old project's closing and the new one's opening each tell at once.
    EXPECT_EQ (log, "aa");
    nq::test::deliverPendingMessages();
    EXPECT_EQ (log, "aa") << "the notice pending from the old edit is dropped";

    touch (oldTree, 2);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (log, "aa") << "the old edit is no longer heard";

    touch (edit().state, 3);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (log, "aaa");

    closeProject();
    EXPECT_EQ (log, "aaaa");
}
