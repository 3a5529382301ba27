#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace brisvale::shell {

// When the program hands the memory a large reply left behind back to the system. The program
// allocates from one malloc arena, which keeps what a reply of megabytes freed and reuses it for
// the next; handing it back on every reply would slow a burst of queries, so it is given back
// once the page has asked for nothing for a moment after such a reply.
class IdleTrim {
 public:
  // A reply at least this large leaves a trim owed.
  static constexpr std::size_t kLargeReply = 1024 * 1024;
  // How long the page must have asked for nothing before the trim.
  static constexpr std::int64_t kQuietUs = 1'000'000;

  // The page asked for something: an owed trim waits for quiet again.
  void request(std::int64_t now_us);
  // A reply of `bytes` was handed to the page.
  void replied(std::size_t bytes, std::int64_t now_us);
  // When the owed trim is due, if one is owed.
  std::optional<std::int64_t> due_at() const;
  // The trim ran.
  void trimmed();

 private:
  bool owed_ = false;
  std::int64_t last_ = 0;
};

// Hands the freed memory of the program's heap back to the system.
void trim_heap();

}  // namespace brisvale::shell
