#include <benchmark/benchmark.h>

#include <QThread>
#include <functional>
#include <vector>

#include "parameters/callbacks.h"
#include "parameters/parameter_number.h"

// A pass over a list whose listeners all run on the processing thread,
// beside a bare loop over the same functions (the floor).
static void BM_CallbacksProcessSameThread(benchmark::State& state)
{
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int> list;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        list.Add(QThread::currentThread(), [&sum](int v) { sum += v; });
    for (auto _ : state)
        list.Process("", 1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CallbacksProcessSameThread)->Arg(0)->Arg(1)->Arg(10)->Arg(100);

static void BM_PlainFunctionLoop(benchmark::State& state)
{
    std::vector<std::function<void (int)>> functions;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        functions.emplace_back([&sum](int v) { sum += v; });
    for (auto _ : state)
        for (auto const& f : functions)
            f(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PlainFunctionLoop)->Arg(0)->Arg(1)->Arg(10)->Arg(100);

static void BM_CallbacksProcessDirect(benchmark::State& state)
{
    Callbacks_Impl<CallbacksMode::DIRECT, int> list;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        list.Add([&sum](int v) { sum += v; });
    for (auto _ : state)
        list.Process("", 1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CallbacksProcessDirect)->Arg(1)->Arg(10);

// Setting a parameter to the value it already has: one comparison.
static void BM_ParameterSetUnchanged(benchmark::State& state)
{
    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 1, 0.5f);
    p.mOnChangeCallbacks.Add(QThread::currentThread(), [](Parameter*) {});
    for (auto _ : state)
        p.SetOutputValue(0.5f);
}
BENCHMARK(BM_ParameterSetUnchanged);

// Alternating values: a real change notifying one generic listener each time.
static void BM_ParameterSetChanged(benchmark::State& state)
{
    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 1, 0.5f);
    int calls = 0;
    p.mOnChangeCallbacks.Add(QThread::currentThread(), [&calls](Parameter*) { ++calls; });
    float v = 0.25f;
    for (auto _ : state) {
        p.SetOutputValue(v);
        v = 0.75f - v + 0.25f;
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_ParameterSetChanged);

BENCHMARK_MAIN();
