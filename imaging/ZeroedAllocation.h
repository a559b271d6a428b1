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
