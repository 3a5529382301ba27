#include "backup/drive_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "backup/commands.h"
#include "backup/google_access.h"
#include "backup/time_text.h"

namespace brisvale::backup {

namespace {

constexpr std::int64_t kAlwaysKept = 20;
constexpr std::int64_t kDayWindow = 31 * 86400;
constexpr std::int64_t kMonthWindow = 367 * 86400;
constexpr std::int64_t kNanos = 1'000'000'000;

std::optional<std::string> string_member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string utc_text(std::int64_t ns, const char* format) {
  std::time_t secs = static_cast<std::time_t>(ns >= 0 ? ns / kNanos : (ns - kNanos + 1) / kNanos);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

}  // namespace

bool is_backup_name(const std::string& name) {
  return name.starts_with("brisvale-backup-") || name.starts_with("tamsel-backup-");
}

bool is_valid_file_id(const std::string& id) {
  return std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return (c < 0x80 && std::isalnum(c) != 0) || c == '-' || c == '_';
  });
}

std::vector<DriveFile> list_drive_backups(Context& ctx) {
  std::vector<DriveFile> files;
  std::optional<std::string> page_token;
  for (;;) {
    HeaderList query{{"spaces", "appDataFolder"},
                     {"fields", "nextPageToken,files(id,name,size,createdTime,appProperties)"},
                     {"orderBy", "createdTime desc"},
                     {"pageSize", "100"}};
    if (page_token) query.emplace_back("pageToken", *page_token);
    const Json reply = drive_get_json(ctx, ctx.urls.drive + "/drive/v3/files", query);
    if (!reply.is_object()) return files;
    if (auto list = reply.find("files"); list != reply.end() && list->is_array()) {
      for (const Json& item : *list) {
        if (!item.is_object()) continue;
        auto id = string_member(item, "id");
        if (!id) continue;
        DriveFile file{*id, string_member(item, "name").value_or(""), string_member(item, "size"),
                       string_member(item, "createdTime"), std::nullopt};
        if (auto props = item.find("appProperties"); props != item.end() && props->is_object()) {
          file.computer = string_member(*props, "computer");
        }
        files.push_back(std::move(file));
      }
    }
    page_token = string_member(reply, "nextPageToken");
    if (!page_token) return files;
  }
}

Json to_json(const std::vector<DriveFile>& files) {
  auto text = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::array();
  for (const auto& f : files) {
    out.push_back(Json{{"id", f.id},
                       {"name", f.name},
                       {"size", text(f.size)},
                       {"createdTime", text(f.created_time)},
                       {"computer", text(f.computer)}});
  }
  return out;
}

std::set<std::string> select_backups_to_keep(const std::vector<DriveFile>& files,
                                             std::int64_t now_ns) {
  struct Candidate {
    const DriveFile* file;
    std::optional<std::int64_t> created_ns;
  };
  std::vector<Candidate> candidates;
  for (const auto& f : files) {
    if (!is_backup_name(f.name)) continue;
    candidates.push_back({&f, f.created_time ? parse_rfc3339_ns(*f.created_time) : std::nullopt});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     if (a.created_ns.has_value() != b.created_ns.has_value())
                       return a.created_ns.has_value();
                     return a.created_ns && *a.created_ns > *b.created_ns;
                   });

  std::set<std::string> kept, days, months;
  std::int64_t position = 0;
  for (const auto& c : candidates) {
    const std::int64_t i = position++;
    if (!c.created_ns || i < kAlwaysKept) {
      kept.insert(c.file->id);
      continue;
    }
    const std::int64_t age = (now_ns - *c.created_ns) / kNanos;  // truncated toward zero
    if (age < kDayWindow && days.insert(utc_text(*c.created_ns, "%Y-%m-%d")).second) {
      kept.insert(c.file->id);
      continue;
    }
    if (age >= kMonthWindow) continue;
    if (months.insert(utc_text(*c.created_ns, "%Y-%m")).second) kept.insert(c.file->id);
  }
  return kept;
}

Json drive_list(Context& ctx, const Args&) { return to_json(list_drive_backups(ctx)); }

}  // namespace brisvale::backup
