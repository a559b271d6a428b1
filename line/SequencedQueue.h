#pragma once
// A queue between several producers that finish their items out of order and one consumer that
// takes them in order: item n is handed out after item n - 1. A producer whose item lies
// `capacity` or more ahead of the next one to be taken waits, so that memory stays flat however
// fast items come; the producer of the next item never waits.
#include <condition_variable>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

namespace kensa {

template <typename Item>
class SequencedQueue {
public:
    explicit SequencedQueue(size_t capacity) : capacity_(capacity) {}

    // Puts item `number` (0, 1, 2, ..., each once). False when the queue was closed (the item
    // is dropped).
    bool Push(uint64_t number, Item item) {
        std::unique_lock lock(mutex_);
        roomFor_.wait(lock, [&] { return closed_ || number >= end_ || number < next_ + capacity_; });
        if (closed_ || number >= end_) return false;
        items_.emplace(number, std::move(item));
        if (number == next_) nextReady_.notify_one();
        return true;
    }

    // The next item in order; empty once the queue is closed and the items in order are taken,
    // or once every item before the end (EndAt) is taken.
    std::optional<Item> Pop() {
        std::unique_lock lock(mutex_);
        nextReady_.wait(lock, [&] { return closed_ || next_ >= end_ || items_.contains(next_); });
        const auto next = items_.find(next_);
        if (next_ >= end_ || next == items_.end()) return std::nullopt;
        Item item = std::move(next->second);
        items_.erase(next);
        ++next_;
        roomFor_.notify_all();
        return item;
    }

    // Item `number` will never come (its producer failed): the items before it are still handed
    // out, then Pop ends; Push refuses it and every later one at once instead of waiting.
    void EndAt(uint64_t number) {
        std::lock_guard lock(mutex_);
        end_ = std::min(end_, number);
        nextReady_.notify_all();
        roomFor_.notify_all();
    }

    // No more items: Pop hands out those that follow in order, then ends; Push refuses.
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        nextReady_.notify_all();
        roomFor_.notify_all();
    }

private:
    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable nextReady_;
    std::condition_variable roomFor_;
    std::map<uint64_t, Item> items_;
    uint64_t next_ = 0;
    uint64_t end_ = std::numeric_limits<uint64_t>::max();
    bool closed_ = false;
};

}  // namespace kensa
