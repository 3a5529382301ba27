#pragma once

#include "core/args.h"
#include "state/context.h"
#include "core/json.h"

namespace brisvale::providers {

// Market data fetched from the configured outside services.
Json market_quotes(Context& ctx, const Args& args);
Json market_search(Context& ctx, const Args& args);
Json market_history(Context& ctx, const Args& args);
Json market_history_weekly(Context& ctx, const Args& args);
Json market_price_on(Context& ctx, const Args& args);
Json market_price_high_on(Context& ctx, const Args& args);
Json market_dividends(Context& ctx, const Args& args);
Json market_fx(Context& ctx, const Args& args);
Json market_fx_history(Context& ctx, const Args& args);
Json market_mf_history(Context& ctx, const Args& args);
Json market_amfi_sync(Context& ctx, const Args& args);
Json nse_equities(Context& ctx, const Args& args);
Json nse_symbol_changes(Context& ctx, const Args& args);

}  // namespace brisvale::providers
