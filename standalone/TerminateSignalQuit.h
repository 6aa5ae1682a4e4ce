#pragma once

namespace Vorn
{

// Turns SIGTERM (a session ending, a service manager, `kill`) into an orderly quit on the message thread,
// so the program shuts down as from its close button and exits with status 0. One instance at a time.
class TerminateSignalQuit
{
public:
    TerminateSignalQuit() = default;
    ~TerminateSignalQuit();

    void start();
    void stop();

private:
    int pipeEnds[2] { -1, -1 };
};

} // namespace Vorn
