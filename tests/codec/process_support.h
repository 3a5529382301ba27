#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace brisvale::codec::test {

struct ProcessResult {
  bool exited = false;  // ended by exit()
  int exit_code = -1;
  int signal = 0;      // the signal that ended it, if one did
  std::string output;  // stdout and stderr together
};

// Runs a program with these arguments (no shell), collecting what it prints.
inline ProcessResult run_program(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  ProcessResult result;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exited = WIFEXITED(status);
  result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// Ends this process at once, as a crash would: no destructor, no close, no cleanup.
[[noreturn]] inline void die_now() {
  kill(getpid(), SIGKILL);
  _exit(3);
}

// Runs `body` in a child process, which is expected to end by calling die_now() while its
// work is under way. Returns the signal that ended the child.
inline int run_child(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace brisvale::codec::test
