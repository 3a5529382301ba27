#pragma once

#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/command_error.h"

namespace brisvale {

inline constexpr const char* kStatePoisoned = "state poisoned";

// A value behind its own mutex. A holder that fails with anything other than a
// CommandError (a broken invariant, not a user-facing failure) poisons the value: every
// later user gets "state poisoned", and status readers treat it as nothing there.
template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw CommandError(kStatePoisoned);
    try {
      return std::forward<F>(f)(value_);
    } catch (const CommandError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  // For readers that must not fail: nullopt when poisoned.
  template <class F>
  auto try_with(F&& f) -> std::optional<std::invoke_result_t<F, T&>> {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::nullopt;
    try {
      return std::forward<F>(f)(value_);
    } catch (const CommandError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }
  // Tests and crash paths: mark the value as left broken by its holder.
  void poison() {
    std::lock_guard lock(mutex_);
    poisoned_ = true;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
  bool poisoned_ = false;
};

}  // namespace brisvale
