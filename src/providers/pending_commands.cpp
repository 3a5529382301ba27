#include "providers/commands.h"

// Commands whose bodies have not been built yet answer a clear text through the real path.
namespace brisvale::providers {

Json market_quotes(Context&, const Args&) {
  throw CommandError("market_quotes is not available yet");
}
Json market_search(Context&, const Args&) {
  throw CommandError("market_search is not available yet");
}
Json market_history(Context&, const Args&) {
  throw CommandError("market_history is not available yet");
}
Json market_history_weekly(Context&, const Args&) {
  throw CommandError("market_history_weekly is not available yet");
}
Json market_price_on(Context&, const Args&) {
  throw CommandError("market_price_on is not available yet");
}
Json market_price_high_on(Context&, const Args&) {
  throw CommandError("market_price_high_on is not available yet");
}
Json market_dividends(Context&, const Args&) {
  throw CommandError("market_dividends is not available yet");
}
Json market_fx(Context&, const Args&) { throw CommandError("market_fx is not available yet"); }
Json market_fx_history(Context&, const Args&) {
  throw CommandError("market_fx_history is not available yet");
}
Json market_mf_history(Context&, const Args&) {
  throw CommandError("market_mf_history is not available yet");
}
Json market_amfi_sync(Context&, const Args&) {
  throw CommandError("market_amfi_sync is not available yet");
}
Json nse_equities(Context&, const Args&) {
  throw CommandError("nse_equities is not available yet");
}
Json nse_symbol_changes(Context&, const Args&) {
  throw CommandError("nse_symbol_changes is not available yet");
}

}  // namespace brisvale::providers
