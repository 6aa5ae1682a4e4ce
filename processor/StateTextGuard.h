#pragma once

namespace Vorn
{

// True unless a saved-state blob holds text that getXmlFromBinary would hand to JUCE's XML parser and
// that is not the shape of a saved state (a blob without such text passes: the parser never sees it).
bool hasPlainStateText (const void* data, int sizeInBytes);

} // namespace Vorn
