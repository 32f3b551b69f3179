#include "platform/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

std::atomic<int> most_parts{0};

int MostParts() {
    static const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
    const int set = most_parts.load(std::memory_order_relaxed);
    return set > 0 ? set : cores;
}

}  // namespace

void SetMostParts(int parts) { most_parts.store(std::max(parts, 0), std::memory_order_relaxed); }

int PartCount(qsizetype count, qsizetype min_part) {
    const qsizetype by_size = count / std::max<qsizetype>(min_part, 1);
    return int(std::clamp<qsizetype>(by_size, 1, MostParts()));
}

void RunInParts(qsizetype count, qsizetype min_part,
                const std::function<void(int part, qsizetype begin, qsizetype end)>& work) {
    const int parts = PartCount(count, min_part);
    const auto begin_of = [count, parts](int part) { return count * part / parts; };
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const auto run = [&](int part) {
        try {
            work(part, begin_of(part), begin_of(part + 1));
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(size_t(parts - 1));
        for (int part = 1; part < parts; ++part)
            threads.emplace_back(run, part);
        run(0);
    }
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
