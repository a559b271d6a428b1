#pragma once
// Work spread over the processor cores. Every body given here writes only data that belongs
// to its own index, so results never depend on the number of threads or on their order.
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

// Calls body(i) for i = 0 .. count - 1, spread over `threads` threads in chunks of `chunk`.
// The body must not throw.
template <typename Body>
void ParallelFor(int32_t count, int32_t threads, int32_t chunk, const Body& body) {
#ifdef _OPENMP
    if (threads > 1 && count > chunk) {
#pragma omp parallel for schedule(dynamic, chunk) num_threads(threads)
        for (int32_t i = 0; i < count; ++i) body(i);
        return;
    }
#else
    (void)threads;
    (void)chunk;
#endif
    for (int32_t i = 0; i < count; ++i) body(i);
}

}  // namespace kensa
