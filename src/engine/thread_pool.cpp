#include "engine/thread_pool.h"

#include "engine/render_threads.h"

ThreadPool::ThreadPool(int workers) {
    threads_.reserve(static_cast<size_t>(workers));
    for (int n = 0; n < workers; ++n) threads_.emplace_back([this] { worker_loop(); });
}

ThreadPool::~ThreadPool() {
    wait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool ThreadPool::try_start(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_) return false;
        busy_ = true;
        job_ = std::move(work);
        running_ = workers();
        ++generation_;
    }
    job_ready_.notify_all();
    return true;
}

void ThreadPool::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [this] { return running_ == 0; });
    busy_ = false;
}

bool ThreadPool::idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !busy_;
}

void ThreadPool::worker_loop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        job_ready_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        lock.unlock();
        job_();
        lock.lock();
        if (--running_ == 0) job_done_.notify_all();
    }
}

ThreadPool* render_pool() {
    // Never destroyed: at exit the workers wait idle (or finish a band nobody reads),
    // and the process ends them; no exit path has to join them first.
    static ThreadPool* pool = nullptr;
    const int threads = render_threads();
    const int workers = threads > 1 ? threads : 0;
    if (pool && pool->workers() != workers && pool->idle()) {
        delete pool;
        pool = nullptr;
    }
    if (!pool && workers > 0) pool = new ThreadPool(workers);
    return pool && pool->workers() == workers ? pool : nullptr;
}
