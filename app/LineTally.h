#pragma once
// The line monitor's counts: how many parts were recorded and how they came out, the yield,
// and the takt of the last parts.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

class LineTally {
public:
    // How many of the last takt times the median is taken over.
    static constexpr size_t kTaktWindow = 100;

    // One recorded row: its verdict ("OK", "NG" or "ERROR") and its search time, if it has one.
    void add(const std::string& verdict, std::optional<double> taktS);
    void clear() { *this = LineTally(); }

    uint64_t total() const { return total_; }
    uint64_t ok() const { return ok_; }
    uint64_t ng() const { return ng_; }
    uint64_t errors() const { return total_ - ok_ - ng_; }
    // OK / (OK + NG) in percent, as kensa-cli stats gives the yield; empty before the first
    // judged part.
    std::optional<double> yieldPercent() const;
    std::optional<double> lastTakt() const;
    // The median of the last kTaktWindow takt times (the mean of the middle two for an even
    // count).
    std::optional<double> medianTakt() const;

private:
    uint64_t total_ = 0;
    uint64_t ok_ = 0;
    uint64_t ng_ = 0;
    std::deque<double> takts_;  // the last kTaktWindow, oldest first
};
