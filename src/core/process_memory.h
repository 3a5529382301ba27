#pragma once

namespace brisvale {

// How the process allocates, set once at start before any other thread exists. The program and
// the benchmarks that time its commands both call it, so they measure the same allocator.
void set_up_process_memory();

}  // namespace brisvale
