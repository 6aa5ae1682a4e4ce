#pragma once

#include <cerrno>

namespace zolva
{

// Runs a system call until a signal no longer interrupts it; returns its last result.
template <typename Call>
auto retryOnInterrupt (Call call)
{
    decltype (call()) result;

    do
        result = call();
    while (result < 0 && errno == EINTR);

    return result;
}

} // namespace zolva
