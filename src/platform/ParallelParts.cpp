#include "platform/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

int CoreCount() {
    static const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
    return cores;
}

std::atomic<int> most_parts{0};

int MostParts() {
    const int set = most_parts.load(std::memory_order_relaxed);
    return set > 0 ? set : CoreCount();
}

// Threads kept waiting for parts: starting seven threads costs more than a
// millisecond here, and a pass over the table makes several calls. Each part
// is taken by whoever comes first, the caller too.
class PartPool {
public:
    static PartPool& Instance() {
        static PartPool pool(CoreCount() - 1);
        return pool;
    }

    // Runs run_part(0 .. parts - 1), part 0 on the caller's thread. False when
    // the pool is running another caller's parts, or this is a forked child
    // without its threads: then the caller runs the parts itself.
    bool Run(int parts, const std::function<void(int)>& run_part) {
        if (threads_.empty() || ::getpid() != pid_)
            return false;
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            job_ = &run_part;
            job_parts_ = parts;
            next_part_.store(1, std::memory_order_relaxed);
            finished_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        run_part(0);
        const int done_here = 1 + TakeParts(run_part, parts);
        std::unique_lock<std::mutex> hold(lock_);
        finished_ += done_here;
        // No thread may still be taking parts of this job when the next begins.
        done_.wait(hold, [&] { return finished_ == parts && taking_ == 0; });
        job_ = nullptr;
        return true;
    }

private:
    explicit PartPool(int workers) : pid_(::getpid()) {
        try {
            for (int i = 0; i < workers; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads: the parts still all run.
        }
    }
    ~PartPool() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    int TakeParts(const std::function<void(int)>& run_part, int parts) {
        int done = 0;
        for (int part; (part = next_part_.fetch_add(1, std::memory_order_relaxed)) < parts; ++done)
            run_part(part);
        return done;
    }

    void Work() {
        std::unique_lock<std::mutex> hold(lock_);
        quint64 seen = generation_;
        while (true) {
            wake_.wait(hold, [&] { return stop_ || (generation_ != seen && job_ != nullptr); });
            if (stop_)
                return;
            seen = generation_;
            const std::function<void(int)>& run_part = *job_;
            const int parts = job_parts_;
            ++taking_;
            hold.unlock();
            const int done = TakeParts(run_part, parts);
            hold.lock();
            --taking_;
            finished_ += done;
            if (finished_ == parts && taking_ == 0)
                done_.notify_one();
        }
    }

    const pid_t pid_;
    std::mutex busy_;  // held by the caller whose parts run
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int job_parts_ = 0;
    quint64 generation_ = 0;
    std::atomic<int> next_part_{0};
    int finished_ = 0;  // parts run to their end
    int taking_ = 0;    // threads taking parts of the job
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

void SetMostParts(int parts) { most_parts.store(std::max(parts, 0), std::memory_order_relaxed); }

int PartCount(qsizetype count, qsizetype min_part) {
    const qsizetype by_size = count / std::max<qsizetype>(min_part, 1);
    return int(std::clamp<qsizetype>(by_size, 1, MostParts()));
}

void RunInParts(qsizetype count, qsizetype min_part,
                const std::function<void(int part, qsizetype begin, qsizetype end)>& work) {
    const int parts = PartCount(count, min_part);
    if (parts == 1) {
        work(0, 0, count);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const std::function<void(int)> run_part = [&](int part) {
        try {
            work(part, count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    if (!PartPool::Instance().Run(parts, run_part)) {
        for (int part = 0; part < parts; ++part)
            run_part(part);
    }
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
