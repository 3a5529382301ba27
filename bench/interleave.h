#pragma once

// Fair timing for the benchmarks that print ratios: the subject and its anchor run in
// alternation, round after round, so drift of a shared machine (other work, CPU clocks,
// page cache) falls on both alike, and each is summarised by its median round.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace brisvale::bench {

struct Timed {
  std::string name;
  std::function<void()> body;
  std::function<void()> reset = {};  // untimed, after each run (removing what it wrote)
  std::vector<double> ms = {};
  double median() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
};

// One untimed warm-up each, then `rounds` rounds, each running every entry once in turn
// (the order rotates, so none always runs first).
inline void interleave(std::vector<Timed*> entries, int rounds) {
  using Clock = std::chrono::steady_clock;
  for (auto* e : entries) {
    e->body();
    if (e->reset) e->reset();
  }
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Timed* e = entries[(i + static_cast<std::size_t>(r)) % entries.size()];
      const auto start = Clock::now();
      e->body();
      e->ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (e->reset) e->reset();
    }
  }
}

// "<subject> <ms>  vs <anchor> <ms>  ratio <x> (goal <g>)"
inline void print_ratio(const Timed& subject, const Timed& anchor, const char* goal = nullptr) {
  std::printf("%-44s %9.3f ms  vs  %-44s %9.3f ms  ratio %5.2fx", subject.name.c_str(),
              subject.median(), anchor.name.c_str(), anchor.median(),
              subject.median() / anchor.median());
  if (goal != nullptr) std::printf("  (goal %s)", goal);
  std::printf("\n");
}

}  // namespace brisvale::bench
