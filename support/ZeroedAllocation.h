#pragma once
// Large work buffers allocated zeroed without being written: fresh pages come from the
// system already zero, so a buffer costs memory only where it is used.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace kensa {

// Zeroed memory of `bytes` bytes and its release. On Linux the memory is mapped directly and
// the system is asked to back it with 2 MiB pages: a search reaches across several megabytes,
// and on a virtual machine every first touch of a 4 KiB page costs microseconds, a large part
// of a first inspection. Elsewhere, and under AddressSanitizer (which watches heap blocks
// only), it comes from calloc.
void* AllocateZeroedBytes(std::size_t bytes);
void ReleaseZeroedBytes(void* memory, std::size_t bytes);

// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes) with huge pages,
// so that touching the range for the first time takes one page fault for every 2 MiB instead of
// one for every 4 KiB. Call it before the range is first touched. Contents and results are
// unaffected; a system without the hint, or one that declines it, goes on with small pages.
void AdviseHugePages(void* begin, std::size_t bytes);

template <class T>
struct ZeroedDeleter {
    void operator()(T* p) const { ReleaseZeroedBytes(p, sizeof(T)); }
};

template <class T>
using ZeroedBuffer = std::unique_ptr<T, ZeroedDeleter<T>>;

// T must be an aggregate of numbers and arrays: its zeroed bytes are a valid object.
template <class T>
ZeroedBuffer<T> AllocateZeroed() {
    static_assert(std::is_trivially_destructible_v<T> && std::is_aggregate_v<T>);
    return ZeroedBuffer<T>(static_cast<T*>(AllocateZeroedBytes(sizeof(T))));
}

}  // namespace kensa
