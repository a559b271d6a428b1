#include "imaging/ZeroedAllocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define KENSA_MAP_LARGE_BUFFERS 1
#endif

namespace kensa {

#ifdef KENSA_MAP_LARGE_BUFFERS

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

std::size_t RoundUpToHugePages(std::size_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

// The mapping holds one huge page more than the buffer, so that the buffer can start on a huge
// page boundary; its start and length are kept in a header just below the buffer.
struct MappingHeader {
    void* start;
    std::size_t length;
};

}  // namespace

void* AllocateZeroedBytes(std::size_t bytes) {
    const std::size_t length = RoundUpToHugePages(bytes) + kHugePageBytes;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t>(start) + sizeof(MappingHeader);
    void* buffer = reinterpret_cast<void*>((first + kHugePageBytes - 1) & ~(kHugePageBytes - 1));
    // A refusal only costs speed, so its result is not looked at.
    madvise(buffer, RoundUpToHugePages(bytes), MADV_HUGEPAGE);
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
