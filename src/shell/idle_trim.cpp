#include "shell/idle_trim.h"

#include <malloc.h>

namespace brisvale::shell {

void IdleTrim::request(std::int64_t now_us) { last_ = now_us; }

void IdleTrim::replied(std::size_t bytes, std::int64_t now_us) {
  last_ = now_us;
  if (bytes >= kLargeReply) owed_ = true;
}

std::optional<std::int64_t> IdleTrim::due_at() const {
  if (!owed_) return std::nullopt;
  return last_ + kQuietUs;
}

void IdleTrim::trimmed() { owed_ = false; }

void trim_heap() { malloc_trim(0); }

}  // namespace brisvale::shell
