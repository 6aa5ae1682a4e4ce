#pragma once

namespace VornTest
{

// The allocations the current thread has made so far through operator new, for the tests that require none.
long allocationsOnThisThread();

} // namespace VornTest
