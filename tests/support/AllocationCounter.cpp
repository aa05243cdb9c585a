/*
 * Replaces the malloc family and the global operators new and delete with versions that count
 * calls and pass them on to glibc. Counting is off until an AllocationCounter is constructed and
 * ends with its destruction. The flag and both totals are thread-local, so a counter sees just the
 * calls of its own thread. The operators call glibc's functions directly instead of the replaced
 * malloc and free, so one new counts once and not twice.
 */
#include "nq/test/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it exports for replacements like this one.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
// Initial-exec TLS: reading it never allocates, so malloc itself may touch it.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
// Counts calls rather than bytes, and an attempt that fails counts too, since the functions note
// it before they ask glibc.
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t allocated = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t released = 0;

void noteAllocation()
{
    if (counting)
        ++allocated;
}

// Freeing null gives nothing back, so it is not counted.
void noteRelease (void* p)
{
    if (counting && p != nullptr)
        ++released;
}

// Serves the throwing forms of new. A size of 0 is raised to 1, so that a null result can only
// mean failure.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}
} // namespace

// AddressSanitizer brings its own allocator: a build with it counts nothing (and can run at all).
#if !defined(__SANITIZE_ADDRESS__)
// Exported, so that shared libraries (the C++ runtime) come here too, despite hidden visibility.
#define NQ_REPLACEMENT __attribute__ ((visibility ("default")))

extern "C"
{
    NQ_REPLACEMENT void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    NQ_REPLACEMENT void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counts as one allocation whether the block grows in place or moves; the old block's release
    // is not noted.
    NQ_REPLACEMENT void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    NQ_REPLACEMENT void free (void* p)
    {
        noteRelease (p);
        __libc_free (p);
    }

    NQ_REPLACEMENT void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    NQ_REPLACEMENT void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    NQ_REPLACEMENT int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // Accepts powers of two from the pointer size up: 64 & 63 is 0 and passes, 24 & 23 is 16
        // and is refused. A refused call returns before it is counted.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // Failure is reported through the return value, not as a null pointer like in the
        // functions above.
        return *result != nullptr ? 0 : ENOMEM;
    }
}

NQ_REPLACEMENT void* operator new (std::size_t size) { return allocate (size); }
NQ_REPLACEMENT void* operator new[] (std::size_t size) { return allocate (size); }
// Cannot go through allocate(): its bad_alloc would leave a noexcept function and end the program.
// Null is returned instead.
NQ_REPLACEMENT void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
NQ_REPLACEMENT void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
NQ_REPLACEMENT void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
NQ_REPLACEMENT void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
NQ_REPLACEMENT void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_memalign (static_cast<std::size_t> (a), size == 0 ? 1 : size);
}
NQ_REPLACEMENT void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_memalign (static_cast<std::size_t> (a), size == 0 ? 1 : size);
}
// All forms of delete share release() and ignore size and alignment, because __libc_free takes
// blocks from __libc_malloc and __libc_memalign alike.
NQ_REPLACEMENT void operator delete (void* p) noexcept { release (p); }
NQ_REPLACEMENT void operator delete[] (void* p) noexcept { release (p); }
NQ_REPLACEMENT void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
NQ_REPLACEMENT void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
NQ_REPLACEMENT void operator delete (void* p, std::size_t) noexcept { release (p); }
NQ_REPLACEMENT void operator delete[] (void* p, std::size_t) noexcept { release (p); }
NQ_REPLACEMENT void operator delete (void* p, std::align_val_t) noexcept { release (p); }
NQ_REPLACEMENT void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
NQ_REPLACEMENT void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
NQ_REPLACEMENT void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
NQ_REPLACEMENT void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
NQ_REPLACEMENT void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
#endif

namespace nq::test
{
// Resets totals that belong to the thread, not to the object, so use one counter at a time per
// thread, and destroy and read it on the thread that made it.
AllocationCounter::AllocationCounter()
{
    allocated = 0;
    released = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

// Zero means the thread neither allocated nor freed while counting; a new with its delete gives 2.
std::size_t AllocationCounter::count() const { return allocated + released; }
std::size_t AllocationCounter::allocations() const { return allocated; }
std::size_t AllocationCounter::releases() const { return released; }
} // namespace nq::test
