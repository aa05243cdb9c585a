#pragma once

namespace nq::test
{
/** Gives this test program, and every process it starts, a /dev/shm of its own (a private
    mount namespace with a fresh tmpfs there) where the system allows it: JACK keeps its server
    registry and one metadata database for all servers of a user in /dev/shm, and every server
    that ends deletes that database while clients of other servers open it anew, which can end
    a test program that runs beside others with SIGBUS. Must run before the program starts a
    thread. Returns false where it is not allowed (no CAP_SYS_ADMIN): then the programs share
    /dev/shm, and JackDummyServer's locks keep them apart as far as they can. */
bool usePrivateSharedMemory();
} // namespace nq::test
