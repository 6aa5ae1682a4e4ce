#include "RequestThread.h"

namespace zolva
{

void RequestThread::stop (int waitMs)
{
    signalThreadShouldExit();

    if (! waitForThreadToExit (waitMs))
    {
        request.cancel();
        waitForThreadToExit (-1);
    }
}

} // namespace zolva
