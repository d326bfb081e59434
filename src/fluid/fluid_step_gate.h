#pragma once

#include <chrono>

// Background work that streams through memory (a wet record's compression)
// holds off while the water steps: the step is what a new press waits
// behind, and it shares the memory and the last cache level with such work.
class FluidStepGate
{
public:
    // A step under way for the scope's lifetime; any thread, nested or not.
    class Step
    {
    public:
        Step();
        ~Step();
        Step(Step const&) = delete;
        Step& operator=(Step const&) = delete;
    };

    // For its lifetime nothing holds off: a thread waits for work that
    // holds off (a step may be under way on that very thread).
    class Hurry
    {
    public:
        Hurry();
        ~Hurry();
        Hurry(Hurry const&) = delete;
        Hurry& operator=(Hurry const&) = delete;
    };

    // Returns once no step is under way, the one under way has run for
    // longest, so work that holds off still moves on beside a long step, or
    // a Hurry is alive.
    static void WaitWhileStepping(std::chrono::milliseconds longest);
    static bool IsStepping();
};
