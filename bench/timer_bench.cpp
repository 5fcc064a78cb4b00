// Waiting: the processor time a wait of a few milliseconds costs, beside a
// plain spin on the tick count over the same wait in the same run. Both
// take the same wall time; the CPU column shows what each costs.

#include "osapi/osutil.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

void spin_ms(unsigned int ms)
{
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
    }
}

void BM_SpinOnTheTickCount(benchmark::State &state)
{
    SDL_InitSubSystem(SDL_INIT_TIMER);
    for (auto _ : state) {
        spin_ms((unsigned int)state.range(0));
    }
}
BENCHMARK(BM_SpinOnTheTickCount)->Arg(2)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BusyWait(benchmark::State &state)
{
    SDL_InitSubSystem(SDL_INIT_TIMER);
    for (auto _ : state) {
        busy_wait_ms((unsigned int)state.range(0));
    }
}
BENCHMARK(BM_BusyWait)->Arg(2)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
