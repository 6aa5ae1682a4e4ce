#pragma once

namespace VornTest
{

// The test program's own folder (TestHome.cpp): HOME is its "home", TMPDIR its "tmp", and its "bin"
// comes first on PATH. Without JUCE, so that hosts built on the plain C interfaces can have it too.
const char* testRootPath();

} // namespace VornTest
