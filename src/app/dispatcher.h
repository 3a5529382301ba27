#pragma once

#include <functional>
#include <string>

#include "state/context.h"
#include "core/json.h"
#include "core/reply.h"

namespace brisvale {

// Hands a named command to its handler. Returns false (and leaves the responder unanswered)
// when the name is none of the 38 commands; the caller then answers "Command {} not found".
// Synchronous commands are answered before this returns; every other one later, from a task.
bool dispatch(Context& ctx, const std::string& name, Json args, Responder respond);

}  // namespace brisvale
