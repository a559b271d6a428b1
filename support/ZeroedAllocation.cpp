#include "support/ZeroedAllocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#define KENSA_MAP_LARGE_BUFFERS 1
#endif
#endif

namespace kensa {

namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

std::uintptr_t RoundUpToHugePage(std::uintptr_t n) { return (n + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }
std::uintptr_t RoundDownToHugePage(std::uintptr_t n) { return n & ~(kHugePageBytes - 1); }

}  // namespace

void AdviseHugePages(void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = RoundUpToHugePage(start);
    const std::uintptr_t end = RoundDownToHugePage(start + bytes);
    // A refusal only costs speed, so its result is not looked at.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

#ifdef KENSA_MAP_LARGE_BUFFERS

namespace {

// The mapping holds one huge page more than the buffer, so that the buffer can start on a huge
// page boundary; its start and length are kept in a header just below the buffer.
struct MappingHeader {
    void* start;
    std::size_t length;
};

}  // namespace

void* AllocateZeroedBytes(std::size_t bytes) {
    const std::size_t length = RoundUpToHugePage(bytes) + kHugePageBytes;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t>(start) + sizeof(MappingHeader);
    void* buffer = reinterpret_cast<void*>(RoundUpToHugePage(first));
    AdviseHugePages(buffer, RoundUpToHugePage(bytes));
    static_cast<MappingHeader*>(buffer)[-1] = {start, length};
    return buffer;
}

void ReleaseZeroedBytes(void* memory, std::size_t) {
    if (!memory) return;
    const MappingHeader header = static_cast<MappingHeader*>(memory)[-1];
    munmap(header.start, header.length);
}

#else

void* AllocateZeroedBytes(std::size_t bytes) {
    void* memory = std::calloc(1, bytes);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void ReleaseZeroedBytes(void* memory, std::size_t) { std::free(memory); }

#endif

}  // namespace kensa
