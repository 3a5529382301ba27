#include "backup/cloud_upload.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <vector>

#include "core/command_error.h"
#include "backup/archive_writer.h"
#include "backup/cloud_errors.h"
#include "backup/cloud_time.h"
#include "backup/drive_files.h"
#include "backup/google_access.h"
#include "backup/time_text.h"
#include "ledger/settings.h"
#include "core/statement.h"

namespace brisvale::backup {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxRetries = 3;
constexpr std::chrono::seconds kChunkTimeout{300};
constexpr const char* kNoSession = "Google Drive didn't start the upload";
constexpr const char* kNotConfirmed = "Google Drive didn't confirm the upload";

// A header value is used only when every byte is visible ASCII or a tab.
std::optional<std::string> usable(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  for (unsigned char c : *value) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
  }
  return value;
}

struct Upload {
  Context& ctx;
  const std::atomic<bool>& abandoned;
  std::string token;

  void check_abandoned() const {
    if (abandoned.load()) throw CommandError("The backup was stopped");
  }

  [[noreturn]] void refused(const HttpResponse& reply) const {
    throw CommandError(google_error_message(reply.status, reply.body, {token}));
  }

  std::string start_session(const std::string& name, const Manifest& m, std::uint64_t size) {
    HttpRequest request;
    request.method = "POST";
    request.url = ctx.urls.drive_upload + "/upload/drive/v3/files?uploadType=resumable";
    request.headers = {{"Authorization", "Bearer " + token},
                       {"X-Upload-Content-Type", "application/zip"},
                       {"X-Upload-Content-Length", std::to_string(size)},
                       {"Content-Type", "application/json"}};
    request.body = upload_metadata(name, m.app_version, m.computer, m.schema);
    request.follow_redirects = false;
    const HttpResponse reply = send_or_explain(request);
    if (reply.status < 200 || reply.status > 299) refused(reply);
    const auto location = usable(reply.header("Location"));
    // The file's bytes and the token go only to the upload host we were configured with.
    if (!location || !location->starts_with(ctx.urls.drive_upload + "/")) {
      throw CommandError(kNoSession);
    }
    return *location;
  }

  // One PUT to the session; a transport failure comes back as nullopt.
  std::optional<HttpResponse> put(const std::string& session, std::string range, std::string body,
                                  HttpError* failure) {
    HttpRequest request;
    request.method = "PUT";
    request.url = session;
    request.headers = {{"Authorization", "Bearer " + token}, {"Content-Range", std::move(range)}};
    request.body = std::move(body);
    request.timeout = kChunkTimeout;
    request.follow_redirects = false;
    try {
      return http_client().send(request);
    } catch (const HttpError& e) {
      *failure = e;
      return std::nullopt;
    }
  }

  // The finished upload must name the file it made.
  static bool names_a_file(const HttpResponse& reply) {
    const Json body = Json::parse(reply.body, nullptr, false);
    return body.is_object() && body.contains("id") && body["id"].is_string();
  }

  void send_file(const std::string& session, const fs::path& path, std::uint64_t size) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CommandError(std::system_category().message(errno));
    std::uint64_t offset = 0;
    int retries = 0;
    bool finalising = false;
    for (;;) {
      check_abandoned();
      std::string range, chunk;
      if (offset >= size) {
        // The service claims every byte but has not answered with the file: ask it to finish.
        if (finalising) throw CommandError(kNotConfirmed);
        finalising = true;
        range = "bytes */" + std::to_string(size);
      } else {
        const std::uint64_t length = std::min<std::uint64_t>(size - offset, kChunkSize);
        chunk.assign(length, '\0');
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(chunk.data(), static_cast<std::streamsize>(length));
        if (!file || static_cast<std::uint64_t>(file.gcount()) != length) {
          throw CommandError(errno != 0 ? std::system_category().message(errno)
                                        : "The backup file ended early");
        }
        range = "bytes " + std::to_string(offset) + "-" + std::to_string(offset + length - 1) +
                "/" + std::to_string(size);
      }
      HttpError failure(HttpError::Kind::kOther, "");
      const auto reply = put(session, std::move(range), std::move(chunk), &failure);
      const bool retryable = !reply || reply->status >= 500;
      if (retryable) {
        if (retries < kMaxRetries) {
          ++retries;
          cloud_sleep(std::chrono::seconds(1LL << retries));
          continue;
        }
        if (!reply) throw CommandError(network_error_message(failure, session));
        refused(*reply);
      }
      if (reply->status == 308) {
        offset = offset_after(usable(reply->header("Range")));
        if (offset < size) finalising = false;
        retries = 0;
        continue;
      }
      if (reply->status >= 200 && reply->status <= 299) {
        if (!names_a_file(*reply)) throw CommandError(kNotConfirmed);
        return;
      }
      refused(*reply);
    }
  }

  void prune() {
    std::vector<DriveFile> files;
    try {
      files = list_drive_backups(ctx);
    } catch (const CommandError&) {
      return;  // nothing is pruned when the folder cannot be listed
    }
    const auto now_ns = static_cast<std::int64_t>(unix_now()) * 1'000'000'000;
    const auto keep = select_backups_to_keep(files, now_ns);
    for (const auto& f : files) {
      if (abandoned.load()) return;
      if (!is_backup_name(f.name) || keep.count(f.id) != 0) continue;
      if (f.id.empty() || !is_valid_file_id(f.id)) continue;  // never build a path from it
      HttpRequest request;
      request.method = "DELETE";
      request.url = ctx.urls.drive + "/drive/v3/files/" + f.id;
      request.headers = bearer(token);
      request.follow_redirects = false;
      try {
        http_client().send(request);
      } catch (const HttpError&) {
      }
    }
  }

  // Records the backup, but only in the ledger the archive was taken from.
  void record(const WrittenArchive& written) {
    const fs::path data_dir = ctx.state.data_dir;
    auto same_ledger = [&] {
      return written.ledger && ledger_identity(data_dir) == written.ledger;
    };
    try {
      ctx.state.with_db([&](const ledger::Connection& db) {
        if (!same_ledger()) return;
        ledger::set_setting(db, "last_drive_backup_at",
                            rfc3339_utc(std::chrono::system_clock::now()));
      });
    } catch (const CommandError&) {
    }
    ctx.state.with_db([&](const ledger::Connection& db) {
      if (!same_ledger()) return;
      ledger::Statement stmt = ledger::prepare(
          db.get(), "UPDATE backup_state SET backed_up_seq = max(backed_up_seq, ?1) WHERE id = 1");
      sqlite3_bind_int64(stmt.get(), 1, written.seq);
      const int rc = sqlite3_step(stmt.get());
      if (rc != SQLITE_DONE) throw CommandError(ledger::error_text(db.get(), rc));
    });
  }
};

}  // namespace

std::uint64_t offset_after(const std::optional<std::string>& range) {
  if (!range) return 0;
  std::string_view part = *range;
  if (auto dash = part.rfind('-'); dash != std::string_view::npos) part.remove_prefix(dash + 1);
  if (!part.empty() && part[0] == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) return 0;
  if (value == std::numeric_limits<std::uint64_t>::max()) return 0;
  return value + 1;
}

std::string upload_metadata(const std::string& name, const std::string& app_version,
                            const std::string& computer, std::int64_t schema) {
  // nlohmann's plain json keeps object keys in byte order.
  nlohmann::json body;
  body["parents"] = nlohmann::json::array({"appDataFolder"});
  body["name"] = name;
  body["appProperties"]["schema"] = std::to_string(schema);
  body["appProperties"]["computer"] = computer;
  body["appProperties"]["app_version"] = app_version;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string upload_backup(Context& ctx, const fs::path& path, const std::string& name,
                          const std::atomic<bool>& abandoned) {
  const WrittenArchive written = write_archive(ctx.state, path, false);
  Upload upload{ctx, abandoned, {}};
  upload.check_abandoned();
  upload.token = drive_access_token(ctx);
  std::error_code ec;
  const std::uint64_t size = fs::file_size(path, ec);
  if (ec) throw CommandError(ec.message());
  upload.check_abandoned();
  const std::string session = upload.start_session(name, written.manifest, size);
  upload.send_file(session, path, size);
  upload.check_abandoned();
  upload.prune();
  upload.check_abandoned();
  upload.record(written);
  return name;
}

}  // namespace brisvale::backup
