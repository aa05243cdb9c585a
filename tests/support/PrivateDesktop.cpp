// Kept apart from everything else: <X11/Xlib.h> defines names that clash with JUCE's.
#include "nq/test/PrivateDesktop.h"

#include "nq/test/ChildProcess.h"
#include "nq/test/XWindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nq::test
{
// What is remembered of a window from its map request until it is unmapped or destroyed. Positions
// are the frame's, sizes the client's, and place turns them into the client's real position.
struct PrivateDesktop::Managed
{
    ::Window id = 0;
    Area asked; // where the window asked its frame to be, and its client's size
    Area normal; // the frame's place and the client's size before maximising
    bool maximised = false;
};

namespace
{
Display* displayOf (void* connection) { return static_cast<Display*> (connection); }

// A window may be gone before the manager gets to it: its errors are no reason to end.
int ignoreErrors (Display*, XErrorEvent*) { return 0; }

// Makes the name on the server if it is not there yet, which the constructor relies on to create
// its list.
Atom atom (Display* display, const char* name) { return XInternAtom (display, name, False); }

// Reads the server's display number from the descriptor Xvfb writes it to once it listens.
std::string readDisplayNumber (int descriptor)
{
    std::string digits;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd ready { descriptor, POLLIN, 0 };
        // A short wait, so that the deadline is looked at even when nothing arrives.
        if (poll (&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read (descriptor, &c, 1) != 1)
            break;
        if (c == '\n')
            return digits;
        digits += c;
    }
    return {};
}

std::string titleOf (Display* display, ::Window window)
{
    std::string text;
    XTextProperty title {};
    if (XGetWMName (display, window, &title) && title.value != nullptr)
    {
        // Only titles made of bytes are read; any other format leaves the text empty.
        if (title.format == 8)
            text.assign (reinterpret_cast<const char*> (title.value), title.nitems);
        XFree (title.value);
    }
    return text;
}

bool hasState (Display* display, ::Window window, Atom state)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty (display, window, atom (display, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format,
                            &count, &after, &data) == Success &&
        data != nullptr)
    {
        // Xlib hands out 32-bit properties as an array of longs, whatever the size of a long, so
        // the data is read as Atom and not as a 32-bit type.
        for (unsigned long i = 0; i < count; ++i)
            found = found || reinterpret_cast<Atom*> (data)[i] == state;
        XFree (data);
    }
    return found;
}

// Replaces the whole list, so other states that the window had set are dropped. A count of 0
// leaves the property there but empty, which means not maximised.
void writeState (Display* display, ::Window window, bool maximised)
{
    const Atom states[] { atom (display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                          atom (display, "_NET_WM_STATE_MAXIMIZED_HORZ") };
    XChangeProperty (display, window, atom (display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (states), maximised ? 2 : 0);
}
} // namespace

bool PrivateDesktop::Area::contains (const Area& other) const noexcept
{
    // Shared edges count as inside: an area of 100 x 100 at 0, 0 contains one of 50 x 50 at 50,
    // 50, but not at 51, 50.
    return other.x >= x && other.y >= y && other.x + other.width <= x + width && other.y + other.height <= y + height;
}

std::string PrivateDesktop::Area::describe() const
{
    return std::to_string (x) + ", " + std::to_string (y) + ", " + std::to_string (width) + " x " +
           std::to_string (height);
}

// Starts an X server and becomes its window manager. The connection is stored as the last step, so
// after any failure before it windows() is empty and runUntil returns false.
PrivateDesktop::PrivateDesktop (int width, int height, Area workArea, Frame frameToUse)
    : work (workArea), frame (frameToUse), managed (new std::vector<Managed>())
{
    int pipeEnds[2] {};
    if (pipe (pipeEnds) != 0)
        return;
    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    // With -displayfd the server picks a free display number itself and writes it to the pipe.
    // -noreset keeps it from resetting, and losing its properties, when its last client leaves.
    server = startChildProcess (
        { "Xvfb", "-displayfd", std::to_string (pipeEnds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset" },
        true, pipeEnds[0]);
    ::close (pipeEnds[1]);
    // This process has closed its own write end by now, so a server that dies early ends the read
    // at once instead of using up the 30 seconds.
    const auto number = server > 0 ? readDisplayNumber (pipeEnds[0]) : std::string();
    ::close (pipeEnds[0]);
    if (number.empty())
        return;
    name = ":" + number;
    auto* display = XOpenDisplay (name.c_str());
    if (display == nullptr)
        return;
    // The handler holds for the whole process, not just for this connection.
    XSetErrorHandler (ignoreErrors);
    // A program may look up the names it uses only once, when it starts; a window manager has
    // made them long before.
    for (const auto* protocol : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_STATE",
                                  "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_FRAME_EXTENTS",
                                  "_NET_WORKAREA", "WM_STATE" })
        atom (display, protocol);
    const auto root = DefaultRootWindow (display);
    // Redirection is what makes this connection the window manager: other programs' map and
    // configure requests on the root's children arrive here as events and take effect only if
    // handlePending carries them out. The notify mask adds unmapped and destroyed windows.
    XSelectInput (display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // Format 32 takes an array of long, even where a long has 64 bits.
    const long area[] { work.x, work.y, work.width, work.height };
    XChangeProperty (display, root, atom (display, "_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (area), 4);
    // Programs look for this window through the root's property to learn that a window manager
    // runs. It lies outside the screen and is not mapped.
    checkWindow = XCreateSimpleWindow (display, root, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty (display, root, atom (display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&checkWindow), 1);
    // Waits until the server has processed all of this, so a program started afterwards finds it
    // in place.
    XSync (display, False);
    connection = display;
}

PrivateDesktop::~PrivateDesktop()
{
    // Closed before the server is ended, as Xlib by default ends the whole program when it uses a
    // connection that has broken.
    if (connection != nullptr)
        XCloseDisplay (displayOf (connection));
    delete managed;
    if (server > 0)
    {
        kill (server, SIGTERM);
        // Collects the ended server, so that no zombie process stays behind.
        waitpid (server, nullptr, 0);
    }
}

// The pointer holds only until a window is added or removed, as either may move the entries.
PrivateDesktop::Managed* PrivateDesktop::find (unsigned long window)
{
    for (auto& m : *managed)
        if (m.id == window)
            return &m;
    return nullptr;
}

// Moves the client so that its frame lands where asked. With a frame of left 4, right 4, top 20
// and bottom 4, a request for 100, 100 and 300 x 200 puts the client at 104, 120 in the same size.
// Maximised in a work area of 800 x 600 at 0, 0, the client gets 792 x 576 at 4, 20, so frame and
// client together fill the area.
void PrivateDesktop::place (Managed& m)
{
    auto* display = displayOf (connection);
    const auto& asked = m.maximised ? Area { work.x, work.y, work.width - frame.left - frame.right,
                                             work.height - frame.top - frame.bottom }
                                    : m.asked;
    writeState (display, m.id, m.maximised);
    // X refuses a width or height of 0, hence at least 1.
    XMoveResizeWindow (display, m.id, asked.x + frame.left, asked.y + frame.top, (unsigned)std::max (1, asked.width),
                       (unsigned)std::max (1, asked.height));
}

// Does the window manager's work for all events that have arrived, and returns without waiting for
// more. Programs' windows appear, move and maximise only while this runs, so a test has to keep
// calling it, mostly through runUntil.
void PrivateDesktop::handlePending()
{
    auto* display = displayOf (connection);
    while (XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);
        if (event.type == MapRequest)
        {
            const auto window = event.xmaprequest.window;
            // A program that maps its window twice before the first request is handled sends two
            // requests; a window manager frames a window once and keeps where it put it.
            if (find (window) != nullptr)
            {
                XMapWindow (display, window);
                continue;
            }
            XWindowAttributes attributes {};
            XGetWindowAttributes (display, window, &attributes);
            // The position the window chose for itself is taken as its frame's, so the client
            // moves in by the frame's left and top edge.
            Managed m { window, { attributes.x, attributes.y, attributes.width, attributes.height }, {}, false };
            // Gives a window that is mapped maximised a place to go back to.
            m.normal = m.asked;
            // a window may ask to be mapped maximised
            m.maximised = hasState (display, window, atom (display, "_NET_WM_STATE_MAXIMIZED_VERT"));
            // Tells the program how wide the frame is, in the order left, right, top, bottom. No
            // frame is drawn; its size is only reckoned with.
            const long extents[] { frame.left, frame.right, frame.top, frame.bottom };
            XChangeProperty (display, window, atom (display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (extents), 4);
            // The normal state, and 0 for no icon window.
            const long normalState[] { NormalState, 0 };
            XChangeProperty (display, window, atom (display, "WM_STATE"), atom (display, "WM_STATE"), 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*> (normalState), 2);
            managed->push_back (m);
            // Placed before it is mapped, so it first shows in its final place.
            place (managed->back());
            XMapWindow (display, window);
        }
        else if (event.type == ConfigureRequest)
        {
            const auto& request = event.xconfigurerequest;
            if (auto* m = find (request.window))
            {
                // Counts the requests of managed windows only; settle compares the count to see
                // whether a program still moves its window.
                ++requestsSeen;
                // a managed window asks where its frame goes; a maximised one stays as it is
                if (request.value_mask & CWX)
                    m->asked.x = request.x;
                if (request.value_mask & CWY)
                    m->asked.y = request.y;
                if (request.value_mask & CWWidth)
                    m->asked.width = request.width;
                if (request.value_mask & CWHeight)
                    m->asked.height = request.height;
                place (*m);
            }
            else
            {
                // A window not mapped yet gets what it asks for. Redirection held the request
                // back, so without this the size a program sets before showing its window would be
                // lost. The mask is passed on, so fields not asked for have no effect.
                XWindowChanges changes {};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                changes.border_width = request.border_width;
                changes.sibling = request.above;
                changes.stack_mode = request.detail;
                XConfigureWindow (display, request.window, (unsigned)request.value_mask, &changes);
            }
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atom (display, "_NET_WM_STATE"))
        {
            // The first value is the action: 0 removes, 1 adds, 2 toggles. The next two name the
            // states to change.
            const auto& data = event.xclient.data.l;
            const auto vertical = (long)atom (display, "_NET_WM_STATE_MAXIMIZED_VERT");
            // Both directions are switched together, so the vertical state stands for the pair; a
            // request for the horizontal one alone is ignored.
            if (auto* m = find (event.xclient.window); m != nullptr && (data[1] == vertical || data[2] == vertical))
                setMaximised (m->id, data[0] == 2 ? !m->maximised : data[0] == 1);
        }
        else if (event.type == UnmapNotify || event.type == DestroyNotify)
        {
            const auto window = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
            // Forgotten on unmapping, so a window shown again is framed as a new one. A destroy
            // that follows an unmap finds nothing left to erase.
            std::erase_if (*managed, [window] (const Managed& m) { return m.id == window; });
        }
    }
    XSync (display, False);
}

void PrivateDesktop::setMaximised (unsigned long window, bool maximised)
{
    auto* m = find (window);
    // Returning early when nothing changes also protects the stored place: maximising twice does
    // not save it again.
    if (m == nullptr || m->maximised == maximised)
        return;
    if (maximised)
        m->normal = m->asked;
    else
        m->asked = m->normal;
    m->maximised = maximised;
    place (*m);
    XSync (displayOf (connection), False);
}

// Asks the program to close the window, as a click on the close button would; the program decides
// what happens.
void PrivateDesktop::close (unsigned long window) { xwindow::sendProtocol (connection, window, "WM_DELETE_WINDOW"); }

// Waits until the chosen window has answered and asks for no more changes. Each round finds the
// window, makes sure that the program has worked off its events, and compares the number of
// requests before and after. It gives up after 20 rounds, or when one of the waits runs out.
bool PrivateDesktop::settle (const std::function<const Window*(const std::vector<Window>&)>& which)
{
    auto* display = displayOf (connection);
    for (int round = 0; round < 20; ++round)
    {
        // the program may show its window anew: the one to ask is the one shown now
        unsigned long window = 0;
        if (!runUntil (
                [&] (const auto& shown)
                {
                    const auto* w = which (shown);
                    // Only the id is kept, as the pointer leads into a list that is gone after
                    // this call.
                    window = w != nullptr ? w->id : 0;
                    return w != nullptr;
                }))
            return false;
        // Taken before the program is asked, so a request made while it answers counts as
        // movement.
        const auto before = requestsSeen;
        // WM_TAKE_FOCUS is handled in turn with everything the program was told before: once the
        // focus moved, the program has answered all of it, and its requests have reached us. The
        // framework answers only when it finds its window viewable, so one left unanswered is sent
        // again: an answer to any of them still follows all that came before the first.
        XSetInputFocus (display, None, RevertToNone, CurrentTime);
        const auto takeFocus = [&] { xwindow::sendProtocol (display, window, "WM_TAKE_FOCUS"); };
        takeFocus();
        int unanswered = 0;
        if (!runUntil (
                [&] (const auto& shown)
                {
                    ::Window focus = 0;
                    int revert = 0;
                    XGetInputFocus (display, &focus, &revert);
                    // Any focus is taken as the answer, since it was set to none just before. A
                    // window that vanished or was replaced ends the wait too, and the check below
                    // then starts a new round.
                    if (focus != None || which (shown) == nullptr || which (shown)->id != window)
                        return true;
                    // A look comes at least every 20 ms or so when runUntil only polls, so the
                    // message is repeated after about a second at most.
                    if (++unanswered % 50 == 0)
                        takeFocus();
                    return false;
                }))
            return false;
        const auto now = windows();
        if (which (now) == nullptr || which (now)->id != window)
            continue;
        handlePending();
        // Requests in this round mean that place has moved the window again, which the program may
        // answer with more, so another round is needed.
        if (requestsSeen == before)
            return true;
    }
    return false;
}

// Lists the managed windows that can be seen at this moment, asking the server for each one's
// geometry instead of trusting what was requested.
std::vector<PrivateDesktop::Window> PrivateDesktop::windows() const
{
    std::vector<Window> shown;
    if (connection == nullptr)
        return shown;
    auto* display = displayOf (connection);
    for (const auto& m : *managed)
    {
        XWindowAttributes attributes {};
        // A window that is already gone, or is not viewable yet, is left out but stays managed.
        if (!XGetWindowAttributes (display, m.id, &attributes) || attributes.map_state != IsViewable)
            continue;
        Window w;
        w.id = m.id;
        w.title = titleOf (display, m.id);
        // The windows remain children of the root, so these are screen coordinates.
        w.client = { attributes.x, attributes.y, attributes.width, attributes.height };
        // Undoes the shift made in place: a client of 300 x 200 at 104, 120 with the frame 4, 4,
        // 20, 4 gives 308 x 224 at 100, 100.
        w.outer = { w.client.x - frame.left, w.client.y - frame.top, w.client.width + frame.left + frame.right,
                    w.client.height + frame.top + frame.bottom };
        w.maximised = m.maximised;
        shown.push_back (w);
    }
    return shown;
}

// Handles events and then tests the condition on a fresh list, so the condition always sees
// windows after their requests were carried out. Gives up after a minute.
bool PrivateDesktop::runUntil (const std::function<bool (const std::vector<Window>&)>& condition)
{
    if (connection == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    while (std::chrono::steady_clock::now() < deadline)
    {
        handlePending();
        if (condition (windows()))
            return true;
        // The hook takes the place of the wait below. It has to return soon, because no events are
        // handled and the deadline is not checked while it runs.
        if (whileWaiting)
        {
            whileWaiting();
            continue;
        }
        pollfd ready { ConnectionNumber (displayOf (connection)), POLLIN, 0 };
        // Wakes on an event or after 20 ms, since the condition may depend on something that sends
        // no event to this connection.
        poll (&ready, 1, 20);
    }
    return false;
}
} // namespace nq::test
