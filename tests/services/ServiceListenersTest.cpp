/*
 * Checks in what order ServiceListeners calls its listeners, and what happens when the list
 * changes during a notice. The listeners add their letter to a shared log, so the log's text is
 * the sequence of calls.
 */
#include "NoticeTakers.h"

#include "nq/services/ServiceListeners.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using nq::test::NamedNoticeTaker;
using nq::test::NoticeTaker;

TEST (ServiceListeners, TellsEachListenerOnceInTheOrderAdded)
{
    std::string log;
    NamedNoticeTaker a (log, 'a'), b (log, 'b'), c (log, 'c');
    nq::services::ServiceListeners<NoticeTaker> listeners { &NoticeTaker::changed };
    // The second b is ignored and b keeps its first place, so the log reads "bac".
    for (auto* l : { &b, &a, &b, &c })
        listeners.add (*l);
    listeners.notify();
    EXPECT_EQ (log, "bac");

    listeners.remove (a);
    // Removing a listener that is no longer in the list does nothing.
    listeners.remove (a);
    listeners.notify();
    EXPECT_EQ (log, "bacbc");
}

TEST (ServiceListeners, ListenersMayLeaveOrJoinWhileBeingTold)
{
    std::string log;
    NamedNoticeTaker a (log, 'a'), b (log, 'b'), c (log, 'c');
    nq::services::ServiceListeners<NoticeTaker> listeners { &NoticeTaker::changed };
    listeners.add (a);
    listeners.add (b);
    listeners.add (c);
    // a removes itself and c, and adds a newcomer that is told from the next notice on.
    NamedNoticeTaker late (log, 'd');
    // c leaves before its turn and is not told, so the first round logs "ab". The second round
    // reaches b and late, adding "bd".
    a.onChanged = [&]
    {
        listeners.remove (a);
        listeners.remove (c);
        listeners.add (late);
    };
    listeners.notify();
    EXPECT_EQ (log, "ab");
    listeners.notify();
    EXPECT_EQ (log, "abbd");
}

TEST (ServiceListeners, WithoutANoticeOnlyCallReachesThem)
{
    std::string log;
    NamedNoticeTaker a (log, 'a');
    // Without a member function to call, notify() does nothing, while call() still hands the
    // listener to the given function.
    nq::services::ServiceListeners<NoticeTaker> listeners;
    listeners.add (a);
    listeners.notify();
    EXPECT_EQ (log, "");
    listeners.call ([] (NoticeTaker& r) { r.changed(); });
    EXPECT_EQ (log, "a");
}
} // namespace
