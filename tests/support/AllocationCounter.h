#pragma once

namespace VornTest
{

// Counts the heap allocations made on the calling thread while an instance lives.
class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();

    long count() const;

private:
    long start;
};

} // namespace VornTest
