#include "AllocationCounter.h"

#include <cstddef>

// The C library's own allocator, under the names it exports for programs that interpose malloc.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

namespace
{
// Plain thread-local integers: reading them never allocates.
thread_local long allocationsOnThisThread = 0;
thread_local int countingDepth = 0;

void noteAllocation()
{
    if (countingDepth > 0)
        ++allocationsOnThisThread;
}
} // namespace

// Every allocation of the program, operator new included, ends in one of these.
extern "C" void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* block, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (block, size);
}

namespace VornTest
{

CountAllocations::CountAllocations() : start (allocationsOnThisThread) { ++countingDepth; }
CountAllocations::~CountAllocations() { --countingDepth; }
long CountAllocations::count() const { return allocationsOnThisThread - start; }

} // namespace VornTest
