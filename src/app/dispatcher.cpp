#include "app/dispatcher.h"

#include <exception>
#include <memory>

#include "app/command_table.h"

namespace brisvale {
namespace {

Reply run_handler(const CommandEntry& entry, Context& ctx, const Json& args) {
  try {
    const Args reader(args, entry.name);
    for (std::string_view key : entry.keys) {
      if (!key.empty()) reader.json(std::string(key));
    }
    return Reply::success(entry.handler(ctx, reader));
  } catch (const std::exception& e) {
    return Reply::failure(e.what());
  } catch (...) {
    return Reply::failure("command failed");
  }
}

}  // namespace

bool dispatch(Context& ctx, const std::string& name, Json args, Responder respond) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) return false;
  if (entry->execution == Execution::kSync) {
    respond(run_handler(*entry, ctx, args));
    return true;
  }
  ctx.runtime.spawn([entry, &ctx, args = std::move(args), respond = std::move(respond)] {
    respond(run_handler(*entry, ctx, args));
  });
  return true;
}
}  // namespace brisvale
