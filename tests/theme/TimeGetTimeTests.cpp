/*
 * Sleeps for 30 ms and checks that the counter advances in milliseconds; the generous upper limit
 * tolerates a busy machine.
 */
#include "TimeGetTime.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Vorn::platform::timeGetTime;

TEST (TimeGetTime, CountsMilliseconds)
{
    const auto before = timeGetTime();
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    const auto elapsed = timeGetTime() - before; // unsigned: right across a wrap too

    EXPECT_GE (elapsed, 30u);
    EXPECT_LT (elapsed, 5000u);
}
} // namespace
