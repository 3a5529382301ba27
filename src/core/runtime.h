#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/command_error.h"

namespace brisvale {

// A pool that grows when every thread is busy, so a job that waits (for the `db` lock, a
// dialog, a network reply) never keeps another job from starting. Idle threads are reused.
class GrowingPool {
 public:
  explicit GrowingPool(std::size_t max_threads) : max_threads_(max_threads) {}
  GrowingPool(const GrowingPool&) = delete;
  GrowingPool& operator=(const GrowingPool&) = delete;
  ~GrowingPool();

  void submit(std::function<void()> job);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

// Cancellation shared between a raced job and whoever gave up waiting for it.
class CancelToken {
 public:
  CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void cancel() const { flag_->store(true); }
  bool cancelled() const { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

// The async runtime: command tasks run on the worker pool, blocking work (key derivation,
// files, archives, spreadsheets) on a separate blocking pool.
class Runtime {
 public:
  Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  // Raises stopping() first, so that tasks that run for the life of the process can end
  // before the pools wait for their threads.
  ~Runtime() { stopping_.store(true); }
  bool stopping() const { return stopping_.load(); }

  void spawn(std::function<void()> task) { workers_.submit(std::move(task)); }

  // Runs f on the blocking pool and waits for it. An exception escaping f comes back as a
  // CommandError carrying its text, so the caller's command fails with it.
  template <class F>
  auto run_blocking(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
    auto result = job->get_future();
    blocking_.submit([job] { (*job)(); });
    try {
      return result.get();
    } catch (const CommandError&) {
      throw;
    } catch (const std::exception& e) {
      throw CommandError(e.what());
    } catch (...) {
      throw CommandError("task failed");
    }
  }

  // Runs f(token) on the blocking pool and waits at most `limit`. On time-out the token is
  // cancelled and nullopt returned; the job still runs to its end on its own.
  template <class T>
  std::optional<T> race(std::function<T(const CancelToken&)> f, std::chrono::milliseconds limit,
                        CancelToken token = {}) {
    auto promise = std::make_shared<std::promise<T>>();
    auto result = promise->get_future();
    blocking_.submit([promise, f = std::move(f), token] {
      try {
        promise->set_value(f(token));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    if (result.wait_for(limit) != std::future_status::ready) {
      token.cancel();
      return std::nullopt;
    }
    return result.get();
  }

 private:
  std::atomic<bool> stopping_{false};
  GrowingPool workers_;
  GrowingPool blocking_;
};

}  // namespace brisvale
