// The first records of something that may happen very often, and how often
// it happened in all: a model keeps what it saw without growing for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lptbus::sim {

template <class Record>
class FirstRecords {
public:
    static constexpr std::size_t kKept = 1000;

    void add(Record record)
    {
        ++count_;
        if (kept_.size() < kKept) kept_.push_back(std::move(record));
    }
    std::uint64_t count() const { return count_; }
    const std::vector<Record>& kept() const { return kept_; }

private:
    std::vector<Record> kept_;
    std::uint64_t count_ = 0;
};

}  // namespace lptbus::sim
