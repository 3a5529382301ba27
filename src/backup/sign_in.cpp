#include <sodium.h>

#include "backup/commands.h"
#include "backup/google_access.h"
#include "backup/sign_in_listener.h"
#include "ledger/settings.h"

namespace brisvale::backup {

namespace {

constexpr const char* kScope = "https://www.googleapis.com/auth/drive.appdata";
constexpr const char* kNoRefreshToken =
    "Google didn't return a refresh token. Try connecting again.";

std::string base64url(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string random_text(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string out = base64url(raw.data(), raw.size());
  sodium_memzero(raw.data(), raw.size());
  return out;
}

std::string challenge_of(const std::string& verifier) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()),
                     verifier.size());
  return base64url(digest, sizeof digest);
}

std::optional<std::string> fetch_account_email(Context& ctx) {
  try {
    const Json about =
        drive_get_json(ctx, ctx.urls.drive + "/drive/v3/about", {{"fields", "user(emailAddress)"}});
    if (!about.is_object()) return std::nullopt;
    auto user = about.find("user");
    if (user == about.end() || !user->is_object()) return std::nullopt;
    auto email = user->find("emailAddress");
    if (email == user->end() || !email->is_string()) return std::nullopt;
    return email->get<std::string>();
  } catch (const CommandError&) {
    return std::nullopt;
  }
}

void finish_drive_sign_in(Context& ctx, const std::string& code, const std::string& redirect_uri,
                          const std::string& verifier) {
  const auto client = oauth_client_credentials(ctx.state);
  if (!client) throw CommandError(kNoSignInClient);
  HeaderList form{{"code", code},
                  {"client_id", client->id},
                  {"redirect_uri", redirect_uri},
                  {"grant_type", "authorization_code"},
                  {"code_verifier", verifier}};
  if (!client->secret.empty()) form.emplace_back("client_secret", client->secret);
  const Json reply = post_token_request(ctx.urls, form);
  if (!reply.is_object() || !reply.contains("refresh_token") ||
      !reply["refresh_token"].is_string()) {
    throw CommandError(kNoRefreshToken);
  }
  const std::string refresh = reply["refresh_token"].get<std::string>();
  store_access_token(ctx.state, reply);

  bool stored = false;
  try {
    ctx.state.with_db([&](const ledger::Connection& db) {
      ledger::set_setting(db, "gdrive_refresh_token", refresh);
      stored = true;
    });
  } catch (const CommandError&) {
  }
  if (!stored) {
    // Held until a ledger opens and takes it into its settings.
    ctx.state.pending_refresh_token.with([&](std::optional<std::string>& pending) {
      if (pending) sodium_memzero(pending->data(), pending->size());
      pending = refresh;
    });
  }
  ctx.state.drive.try_with([](DriveRunState& drive) {
    drive.last_error.reset();
    drive.next_attempt_at = 0;
    drive.failures = 0;
    return true;
  });

  if (const auto email = fetch_account_email(ctx)) {
    ctx.state.drive.try_with([&](DriveRunState& drive) {
      drive.account = email;
      return true;
    });
    try {
      ctx.state.with_db(
          [&](const ledger::Connection& db) { ledger::set_setting(db, "gdrive_account", *email); });
    } catch (const CommandError&) {
    }
  }
}

}  // namespace

std::string authorization_url(const std::string& auth_base, const std::string& client_id,
                              const std::string& redirect_uri, const std::string& challenge,
                              const std::string& state) {
  return auth_base + "/o/oauth2/v2/auth?" +
         www_form_encode({{"client_id", client_id},
                          {"redirect_uri", redirect_uri},
                          {"response_type", "code"},
                          {"scope", kScope},
                          {"code_challenge", challenge},
                          {"code_challenge_method", "S256"},
                          {"access_type", "offline"},
                          {"prompt", "consent"},
                          {"state", state}});
}

Json drive_connect(Context& ctx, const Args&) {
  // Without a client nothing is opened: no port, no browser.
  const auto client = oauth_client_credentials(ctx.state);
  if (!client) throw CommandError(kNoSignInClient);

  int port = 0;
  Socket listener = listen_on_loopback(port);
  const std::string redirect_uri = "http://127.0.0.1:" + std::to_string(port);
  std::string verifier = random_text(32);
  const std::string state = random_text(16);
  const std::string url = authorization_url(ctx.urls.google_auth, client->id, redirect_uri,
                                            challenge_of(verifier), state);
  try {
    ctx.opener.open_url(url);  // the desktop's handler, with the URL as one argument
  } catch (const std::exception& e) {
    throw CommandError(e.what());
  }
  const std::string code =
      ctx.runtime.run_blocking([listener = std::move(listener), state]() mutable {
        return wait_for_sign_in_redirect(std::move(listener), state);
      });
  finish_drive_sign_in(ctx, code, redirect_uri, verifier);
  sodium_memzero(verifier.data(), verifier.size());
  return nullptr;
}

}  // namespace brisvale::backup
