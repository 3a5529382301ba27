#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/context.h"
#include "core/http_client.h"
#include "core/json.h"

namespace brisvale::backup {

// The sign-in client presented to Google: the settings' own client while a ledger is open
// and names one, else the one built into the program.
struct OAuthClient {
  std::string id;
  std::string secret;  // empty: none is sent
};

inline constexpr const char* kNoSignInClient =
    "Google sign-in isn't set up in this copy of Brisvale. Enter your own Google client ID and "
    "secret in Settings, then connect again.";
inline constexpr const char* kNotConnected = "Google Drive isn't connected";

// Whether the build carries a sign-in client of its own.
bool has_built_in_client();
// None when neither the settings nor the build name a client.
std::optional<OAuthClient> oauth_client_credentials(AppState& state);

// One form POST to the token endpoint; the reply as JSON. Throws CommandError with the
// user's sentence. Never follows a redirect: the form carries secrets.
Json post_token_request(const ServiceUrls& urls, const HeaderList& form);

// Caches the access token of a token reply that has a string `access_token` and an integer
// `expires_in`; anything else leaves the cache as it was.
void store_access_token(AppState& state, const Json& reply);

// A valid access token: the cached one, else one got with the refresh token. Throws
// CommandError with the user's sentence; forgets the connection when Google removed access.
std::string drive_access_token(Context& ctx);

// The connection's refresh token: the stored setting when not empty, else the pending one.
std::optional<std::string> load_refresh_token(AppState& state);

// Forgets the cached access token, the pending refresh token, the stored token and account
// and the account held in memory. Never fails; sends nothing.
void forget_drive_connection(AppState& state);

// One authorised GET to the Drive API, the reply as JSON. Throws CommandError.
Json drive_get_json(Context& ctx, const std::string& url, const HeaderList& query);

// application/x-www-form-urlencoded: letters, digits and "*-._" as they are, a space as '+',
// every other byte as %XX.
std::string www_form_encode(const HeaderList& pairs);
// The URL with the pairs as its query.
std::string with_query(const std::string& url, const HeaderList& query);
HeaderList bearer(const std::string& token);

// Runs a request; a transport failure becomes the user's sentence.
HttpResponse send_or_explain(const HttpRequest& request);

}  // namespace brisvale::backup
