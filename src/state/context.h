#pragma once

#include "core/opener.h"
#include "core/runtime.h"
#include "core/service_urls.h"
#include "state/app_state.h"

namespace brisvale {

// What a command body may reach: the state, the runtime, the opener and the configured
// service hosts. Built once by the setup step; lives for the whole process.
struct Context {
  AppState& state;
  Runtime& runtime;
  Opener& opener;
  const ServiceUrls& urls;
};

}  // namespace brisvale
