#include "core/process_memory.h"

#include <malloc.h>

namespace brisvale {

void set_up_process_memory() {
  // Every thread allocates from one malloc arena. With one arena per worker thread, a large
  // query reply freed on a worker stays in that worker's arena, and the window process grew
  // by tens of megabytes with every page reload; in one arena the freed memory is reused.
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace brisvale
