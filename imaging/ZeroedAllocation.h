#pragma once
// Large work buffers allocated zeroed without being written: fresh pages come from the
// system already zero, so a buffer costs memory only where it is used.
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace kensa {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using ZeroedBuffer = std::unique_ptr<T, FreeDeleter>;

// T must be an aggregate of numbers and arrays: its zeroed bytes are a valid object.
template <class T>
ZeroedBuffer<T> AllocateZeroed() {
    static_assert(std::is_trivially_destructible_v<T> && std::is_aggregate_v<T>);
    void* memory = std::calloc(1, sizeof(T));
    if (!memory) throw std::bad_alloc();
    return ZeroedBuffer<T>(static_cast<T*>(memory));
}

}  // namespace kensa
