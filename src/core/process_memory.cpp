#include "core/process_memory.h"

#include <malloc.h>

namespace brisvale {

void set_up_process_memory() {
  // Every thread allocates from one malloc arena. With one arena per worker thread, a large
  // query reply freed on a worker stays in that worker's arena, and the window process grew
  // by tens of megabytes with every page reload; in one arena the freed memory is reused.
  mallopt(M_ARENA_MAX, 1);
  // A reply's text and the rows behind it are blocks of megabytes. glibc raises its threshold
  // for mapping a block of its own to the largest one freed so far, and from then on such blocks
  // came from the heap, which kept them once freed (12 MiB after a 100,000-transaction unlock).
  // Fixed at glibc's starting values, each is handed back when it is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

}  // namespace brisvale
