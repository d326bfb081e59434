#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs job(i) for i = 0 .. count - 1 on up to threads threads (the calling
// one among them), each taking the next i left as it finishes one, so that
// a thread the system holds back leaves its share to the others. The first
// exception of any job is thrown on once all have stopped. Without a thread
// to be had, the calling thread does all.
template <class Job>
void run_on_worker_team(int count, int threads, Job const& job)
{
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                next = count;
            }
        }
    };
    int const helpers = std::max(0, std::min(threads, count) - 1);
    std::vector<std::thread> team;
    team.reserve(std::size_t(helpers));
    try {
        for (int t = 0; t < helpers; ++t)
            team.emplace_back(work);
    } catch (...) {
        // Fewer helpers then; this thread does the rest.
    }
    work();
    for (std::thread& t : team)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
