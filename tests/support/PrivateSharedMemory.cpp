#include "nq/test/PrivateSharedMemory.h"

#include <sched.h>
#include <sys/mount.h>

namespace nq::test
{
bool usePrivateSharedMemory()
{
    if (::unshare (CLONE_NEWNS) != 0)
        return false;
    // nothing mounted here may reach the machine's own namespace
    if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount ("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}
} // namespace nq::test
