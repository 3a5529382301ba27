// Loaded into the program with LD_PRELOAD by a flow: ends the process, as a crash or a power
// cut would, just before rename number BRISVALE_KILL_AT_RENAME (0-based) among the renames that
// move a ledger item in the data directory without replacing anything.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  static int seen;
  int (*real)(int, const char*, int, const char*, unsigned int) =
      (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  const char* stop = getenv("BRISVALE_KILL_AT_RENAME");
  if (stop && (flags & RENAME_NOREPLACE) && strstr(to, "com.brisvale.desktop/") &&
      seen++ == atoi(stop)) {
    kill(getpid(), SIGKILL);
  }
  return real(from_dir, from, to_dir, to, flags);
}
