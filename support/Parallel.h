#pragma once
// Work spread over the processor cores. Every body given here writes only data that belongs
// to its own index, so results never depend on the number of threads or on their order.
//
// The calling thread works through the loop itself and never waits for a helper that has not
// begun: on a machine whose cores are busy with other programs, a helper the scheduler has not
// run yet finds the loop done and goes back to sleep, and the loop takes no longer than on the
// calling thread alone. A waiting helper looks for work for a few tens of microseconds, then
// sleeps on a condition variable, so it never holds a core that another program needs.
#include <cstdint>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace kensa {

// The number of threads to use for a setting of 0 (one per core) or more.
inline int32_t ResolveThreadCount(int32_t setting) {
#ifdef _OPENMP
    if (setting <= 0) return omp_get_num_procs();
#endif
    return setting <= 0 ? 1 : setting;
}

namespace detail {

using ChunkRunner = void (*)(const void* body, int32_t first, int32_t end);

// Runs run(body, first, end) over 0 .. count - 1 in chunks of `chunk`, on the calling thread
// and up to threads - 1 helpers of its own.
void ShareLoop(int32_t count, int32_t threads, int32_t chunk, const void* body, ChunkRunner run);

}  // namespace detail

// Calls body(i) for i = 0 .. count - 1, spread over up to `threads` threads in chunks of
// `chunk`, handed out in order as threads come free. A call from inside such a loop runs on
// its own thread alone. The body must not throw.
template <typename Body>
void ParallelFor(int32_t count, int32_t threads, int32_t chunk, const Body& body) {
    if (threads > 1 && count > chunk) {
        detail::ShareLoop(count, threads, chunk, &body, [](const void* shared, int32_t first, int32_t end) {
            const Body& f = *static_cast<const Body*>(shared);
            for (int32_t i = first; i < end; ++i) f(i);
        });
        return;
    }
    for (int32_t i = 0; i < count; ++i) body(i);
}

}  // namespace kensa
