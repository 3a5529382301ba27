#pragma once

#include <array>
#include <span>
#include <string_view>

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale {

using CommandHandler = Json (*)(Context&, const Args&);

enum class Execution {
  kSync,  // answered at once on the calling (main) thread
  kTask,  // a task on the runtime's worker pool; blocking work goes to its blocking pool
};

struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
  Execution execution;
  // Keys the command needs; checked before its body runs. Their types are checked as the
  // body reads them.
  std::array<std::string_view, 2> keys = {};
};

// The 38 commands the page can call, each with its handler.
std::span<const CommandEntry> command_table();
const CommandEntry* find_command(std::string_view name);

}  // namespace brisvale
