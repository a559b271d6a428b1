/*
 * Counts recorded rows by verdict and keeps the takt times of the last kTaktWindow parts. ERROR
 * rows count towards the total only, so the yield is taken over OK and NG.
 */
#include "app/LineTally.h"

#include <algorithm>
#include <vector>

#include "line/LineInspection.h"

void LineTally::add(const std::string& verdict, std::optional<double> taktS) {
    ++total_;
    if (verdict == kensa::kRowOk) ++ok_;
    if (verdict == kensa::kRowNg) ++ng_;
    if (taktS) {
        takts_.push_back(*taktS);
        // The 101st takt time drops the oldest one.
        if (takts_.size() > kTaktWindow) takts_.pop_front();
    }
}

std::optional<double> LineTally::yieldPercent() const {
    if (ok_ + ng_ == 0) return std::nullopt;
    return 100.0 * double(ok_) / double(ok_ + ng_);
}

std::optional<double> LineTally::lastTakt() const {
    if (takts_.empty()) return std::nullopt;
    return takts_.back();
}

std::optional<double> LineTally::medianTakt() const {
    if (takts_.empty()) return std::nullopt;
    std::vector<double> sorted(takts_.begin(), takts_.end());
    std::sort(sorted.begin(), sorted.end());
    // With takts 1, 2, 3 the middle index is 1 and gives 2. With 1, 2, 3, 4 it is 2, and the mean
    // of 2 and 3 gives 2.5.
    const size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[middle];
    return (sorted[middle - 1] + sorted[middle]) / 2;
}
