#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nq::test
{
/** A private X server of its own size with a small window manager, so that a program started
    on it meets what it meets on a user's desktop: a work area below a panel, frames that the
    window manager puts where a window asks to be (the client area inside them, as ICCCM's
    north-west gravity has it), reported as `_NET_FRAME_EXTENTS`, and maximising through
    `_NET_WM_STATE`. The frames are not drawn; windows are not reparented. The server and the
    manager's connection end with this object. */
class PrivateDesktop
{
public:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool contains (const Area& other) const noexcept;
        bool operator== (const Area&) const = default;
        /** "x, y, width x height", for a failing check's message. */
        std::string describe() const;
    };
    struct Frame
    {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    /** A top-level window the manager maps, as it shows it. */
    struct Window
    {
        unsigned long id = 0;
        std::string title;
        Area client; // in screen coordinates
        Area outer; // the client with its frame
        bool maximised = false;
    };

    PrivateDesktop (int width, int height, Area workArea, Frame frame);
    ~PrivateDesktop();
    PrivateDesktop (const PrivateDesktop&) = delete;
    PrivateDesktop& operator= (const PrivateDesktop&) = delete;

    /** True once the server answers and the manager runs. */
    bool isRunning() const noexcept { return connection != nullptr; }
    /** The server's name for DISPLAY, as ":N". */
    const std::string& displayName() const noexcept { return name; }

    /** Run in every round of waiting (runUntil, settle): a program shown on this desktop from
        this very process handles its own events here, between the manager's. */
    std::function<void()> whileWaiting;

    /** Handles the server's events until the condition holds on the windows the manager shows;
        false after a minute, a bound that is only a safety net against a hang. */
    bool runUntil (const std::function<bool (const std::vector<Window>&)>& condition);
    /** The windows shown now, in the order they were mapped. */
    std::vector<Window> windows() const;

    /** Waits until the program showing the window `which` picks has handled all the manager
        told it and asks nothing more of the manager: where it then is, it stays. */
    bool settle (const std::function<const Window*(const std::vector<Window>&)>& which);

    /** What the frame's maximise button does: maximised to the work area, or back. */
    void setMaximised (unsigned long window, bool maximised);
    /** What the frame's close button does: WM_DELETE_WINDOW to the window. */
    void close (unsigned long window);

private:
    struct Managed;
    void handlePending();
    void place (Managed&);
    Managed* find (unsigned long window);

    pid_t server = -1;
    std::string name;
    void* connection = nullptr;
    Area work;
    Frame frame;
    std::vector<Managed>* managed = nullptr;
    unsigned long checkWindow = 0;
    int requestsSeen = 0;
};
} // namespace nq::test
