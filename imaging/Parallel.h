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

// Work handed out as tasks to a team of threads, for work that comes in an order: lead()
// runs on the calling thread, which may hand out tasks with Spawn and wait for some of them
// with WaitFor, while the other threads of the team work out the tasks. Every task is done
// when RunWithTeam returns. Neither lead nor any task may throw.
template <typename Lead>
void RunWithTeam(int32_t threads, const Lead& lead) {
#ifdef _OPENMP
    if (threads > 1) {
#pragma omp parallel num_threads(threads)
#pragma omp master
        lead();
        return;
    }
#else
    (void)threads;
#endif
    lead();
}

// Hands out work() as a task marked done[index] when it is finished; outside a team it runs
// at once.
template <typename Work>
void Spawn(uint8_t* done, int32_t index, const Work& work) {
#ifdef _OPENMP
    if (omp_in_parallel()) {
#pragma omp task depend(out : done[index]) firstprivate(work)
        work();
        return;
    }
#endif
    (void)done;
    (void)index;
    work();
}
// Hands out work() as a task of its own; outside a team it runs at once.
template <typename Work>
void Spawn(const Work& work) {
#ifdef _OPENMP
    if (omp_in_parallel()) {
#pragma omp task firstprivate(work)
        work();
        return;
    }
#endif
    work();
}
// Waits until the task marked done[index] is finished, working out tasks meanwhile.
inline void WaitFor(uint8_t* done, int32_t index) {
#ifdef _OPENMP
#pragma omp taskwait depend(in : done[index])
#endif
    (void)done;
    (void)index;
}

}  // namespace kensa
