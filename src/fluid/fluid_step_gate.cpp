#include "fluid/fluid_step_gate.h"

#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

std::mutex gMutex;
std::condition_variable gStepsEnded;
int gSteps = 0;
int gHurries = 0;
// When the outermost step under way began.
Clock::time_point gStart;

} // namespace

FluidStepGate::Step::Step()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gSteps++ == 0)
        gStart = Clock::now();
}

FluidStepGate::Step::~Step()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (--gSteps > 0)
            return;
    }
    gStepsEnded.notify_all();
}

FluidStepGate::Hurry::Hurry()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        ++gHurries;
    }
    gStepsEnded.notify_all();
}

FluidStepGate::Hurry::~Hurry()
{
    std::lock_guard<std::mutex> lock(gMutex);
    --gHurries;
}

void FluidStepGate::WaitWhileStepping(std::chrono::milliseconds longest)
{
    std::unique_lock<std::mutex> lock(gMutex);
    while (gSteps > 0 && gHurries == 0) {
        Clock::time_point const until = gStart + longest;
        if (Clock::now() >= until)
            return;
        gStepsEnded.wait_until(lock, until);
    }
}

bool FluidStepGate::IsStepping()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gSteps > 0;
}
