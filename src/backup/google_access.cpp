#include "backup/google_access.h"

#include <sodium.h>

#include <cctype>
#include <cstdint>
#include <limits>

#include "core/command_error.h"
#include "backup/cloud_errors.h"
#include "backup/cloud_time.h"
#include "ledger/settings.h"
#include "core/utf8.h"

namespace brisvale::backup {

namespace {

std::string trimmed(const std::string& text) {
  constexpr const char* kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

Json parse_reply(const std::string& body) {
  try {
    return Json::parse(to_valid_utf8(body));
  } catch (const Json::parse_error& e) {
    throw CommandError(e.what());
  }
}

}  // namespace

bool has_built_in_client() { return std::string_view(BRISVALE_GOOGLE_CLIENT_ID) != ""; }

std::optional<OAuthClient> oauth_client_credentials(AppState& state) {
  std::optional<OAuthClient> own;
  try {
    own = state.with_db([](const ledger::Connection& db) -> std::optional<OAuthClient> {
      const std::string id = trimmed(ledger::get_setting(db, "gdrive_client_id").value_or(""));
      if (id.empty()) return std::nullopt;
      return OAuthClient{id, ledger::get_setting(db, "gdrive_client_secret").value_or("")};
    });
  } catch (const CommandError&) {
    // Locked or poisoned: the built-in client.
  }
  if (own) return own;
  if (!has_built_in_client()) return std::nullopt;
  return OAuthClient{BRISVALE_GOOGLE_CLIENT_ID, BRISVALE_GOOGLE_CLIENT_SECRET};
}

std::string www_form_encode(const HeaderList& pairs) {
  static const char* hex = "0123456789ABCDEF";
  auto encode = [](std::string& out, const std::string& text) {
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  };
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += '&';
    encode(out, key);
    out += '=';
    encode(out, value);
  }
  return out;
}

std::string with_query(const std::string& url, const HeaderList& query) {
  return query.empty() ? url : url + "?" + www_form_encode(query);
}

HeaderList bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

HttpResponse send_or_explain(const HttpRequest& request) {
  try {
    return http_client().send(request);
  } catch (const HttpError& e) {
    throw CommandError(network_error_message(e, request.url));
  }
}

Json post_token_request(const ServiceUrls& urls, const HeaderList& form) {
  std::vector<std::string_view> secrets;
  for (const auto& [key, value] : form) {
    if (key != "grant_type" && key != "client_id" && key != "redirect_uri")
      secrets.push_back(value);
  }
  HttpRequest request{.method = "POST",
                      .url = urls.google_token + "/token",
                      .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                      .body = www_form_encode(form)};
  request.follow_redirects = false;
  const HttpResponse reply = send_or_explain(request);
  if (reply.status >= 400)
    throw CommandError(google_error_message(reply.status, reply.body, secrets));
  return parse_reply(reply.body);
}

void store_access_token(AppState& state, const Json& reply) {
  if (!reply.is_object()) return;
  auto expires = reply.find("expires_in");
  auto token = reply.find("access_token");
  if (expires == reply.end() || !expires->is_number_integer()) return;
  if (expires->is_number_unsigned() &&
      expires->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return;
  }
  if (token == reply.end() || !token->is_string()) return;
  const std::int64_t expires_at = unix_now() + expires->get<std::int64_t>() - 60;
  state.token_cache.try_with([&](std::optional<CachedToken>& cache) {
    if (cache) sodium_memzero(cache->access_token.data(), cache->access_token.size());
    cache = CachedToken{token->get<std::string>(), expires_at};
    return true;
  });
}

std::optional<std::string> load_refresh_token(AppState& state) {
  std::optional<std::string> stored;
  try {
    stored = state.with_db([](const ledger::Connection& db) {
      return ledger::get_setting(db, "gdrive_refresh_token");
    });
  } catch (const CommandError&) {
  }
  if (stored && !stored->empty()) return stored;
  auto pending =
      state.pending_refresh_token.try_with([](std::optional<std::string>& token) { return token; });
  return pending ? *pending : std::nullopt;
}

void forget_drive_connection(AppState& state) {
  state.token_cache.try_with([](std::optional<CachedToken>& cache) {
    if (cache) sodium_memzero(cache->access_token.data(), cache->access_token.size());
    cache.reset();
    return true;
  });
  state.pending_refresh_token.try_with([](std::optional<std::string>& token) {
    if (token) sodium_memzero(token->data(), token->size());
    token.reset();
    return true;
  });
  try {
    state.with_db([](const ledger::Connection& db) {
      // Cleared settings hold the empty text; every reader takes it as no value.
      ledger::set_setting(db, "gdrive_refresh_token", "");
      ledger::set_setting(db, "gdrive_account", "");
    });
  } catch (const CommandError&) {
  }
  state.drive.try_with([](DriveRunState& drive) {
    drive.account.reset();
    return true;
  });
}

std::string drive_access_token(Context& ctx) {
  auto cached = ctx.state.token_cache.try_with([](std::optional<CachedToken>& cache) {
    std::optional<std::string> token;
    if (cache && unix_now() < cache->expires_at) token = cache->access_token;
    return token;
  });
  if (cached && *cached) return **cached;

  const auto client = oauth_client_credentials(ctx.state);
  if (!client) throw CommandError(kNoSignInClient);
  const auto refresh = load_refresh_token(ctx.state);
  if (!refresh) throw CommandError(kNotConnected);
  HeaderList form{
      {"client_id", client->id}, {"refresh_token", *refresh}, {"grant_type", "refresh_token"}};
  if (!client->secret.empty()) form.emplace_back("client_secret", client->secret);
  Json reply;
  try {
    reply = post_token_request(ctx.urls, form);
  } catch (const CommandError& e) {
    if (std::string_view(e.what()) == kAccessRemoved) forget_drive_connection(ctx.state);
    throw;
  }
  store_access_token(ctx.state, reply);
  if (!reply.is_object() || !reply.contains("access_token") || !reply["access_token"].is_string()) {
    throw CommandError("Couldn't refresh Google access");
  }
  return reply["access_token"].get<std::string>();
}

Json drive_get_json(Context& ctx, const std::string& url, const HeaderList& query) {
  const std::string token = drive_access_token(ctx);
  HttpRequest request{.method = "GET", .url = with_query(url, query), .headers = bearer(token)};
  const HttpResponse reply = send_or_explain(request);
  if (reply.status >= 400)
    throw CommandError(google_error_message(reply.status, reply.body, {token}));
  return parse_reply(reply.body);
}

}  // namespace brisvale::backup
