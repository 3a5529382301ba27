#include "shell/idle_trim.h"

#include <gtest/gtest.h>

namespace brisvale::shell {
namespace {

constexpr std::int64_t kQuiet = IdleTrim::kQuietUs;

TEST(IdleTrim, OwedAfterALargeReplyAndDueOnceThePageIsQuiet) {
  IdleTrim trim;
  EXPECT_EQ(trim.due_at(), std::nullopt);
  trim.replied(IdleTrim::kLargeReply - 1, 100);
  EXPECT_EQ(trim.due_at(), std::nullopt) << "a small reply leaves nothing worth a trim";
  trim.replied(IdleTrim::kLargeReply, 200);
  EXPECT_EQ(trim.due_at(), 200 + kQuiet);
  // Every request and reply after it puts the trim off: it never runs within a burst.
  trim.request(300);
  EXPECT_EQ(trim.due_at(), 300 + kQuiet);
  trim.replied(10, 400);
  EXPECT_EQ(trim.due_at(), 400 + kQuiet);
  trim.trimmed();
  EXPECT_EQ(trim.due_at(), std::nullopt);
  trim.request(500);
  EXPECT_EQ(trim.due_at(), std::nullopt) << "a request alone owes no trim";
}

}  // namespace
}  // namespace brisvale::shell
