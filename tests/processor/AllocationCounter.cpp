/*
 * Replaces the global operator new and delete with malloc and free, counting requests per thread,
 * so a caller can compare readings before and after.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocationCount = 0;
}

void* operator new (std::size_t size)
{
    ++allocationCount;

    // A zero-size request must still yield a non-null pointer, but malloc (0) may return null.
    if (void* memory = std::malloc (size > 0 ? size : 1))
        return memory;

    throw std::bad_alloc();
}

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }

long VornTest::allocationsOnThisThread() { return allocationCount; }
