#include "backup/records.h"

#include <array>
#include <limits>
#include <set>
#include <span>
#include <vector>

#include "crypto/kdf.h"

namespace brisvale::backup {

namespace {

// Parses one JSON value and tells whether any object in it repeats a key.
std::optional<Json> parse_once_keyed(std::string_view bytes) {
  std::vector<std::set<std::string>> open_objects;
  bool repeated = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.empty() &&
            !open_objects.back().insert(parsed.get<std::string>()).second) {
          repeated = true;
        }
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      default:
        break;
    }
    return true;
  };
  Json value = Json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded() || repeated) return std::nullopt;
  return value;
}

enum class Kind { kString, kI64, kU32, kKdf };
struct Field {
  const char* name;
  Kind kind;
};

bool fits(const Json& v, Kind kind);

// The field values of a record in declared order, from an object or an exact-length array.
std::optional<std::vector<const Json*>> fields_of(const Json& v, std::span<const Field> wanted) {
  std::vector<const Json*> out(wanted.size(), nullptr);
  if (v.is_array()) {
    if (v.size() != wanted.size()) return std::nullopt;
    for (std::size_t i = 0; i < wanted.size(); ++i) out[i] = &v[i];
  } else if (v.is_object()) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      auto it = v.find(wanted[i].name);
      if (it == v.end()) return std::nullopt;
      out[i] = &*it;
    }
  } else {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!fits(*out[i], wanted[i].kind)) return std::nullopt;
  }
  return out;
}

constexpr std::array<Field, 3> kKdfFields{{
    {"m_cost", Kind::kU32},
    {"t_cost", Kind::kU32},
    {"p_cost", Kind::kU32},
}};

bool fits(const Json& v, Kind kind) {
  switch (kind) {
    case Kind::kString:
      return v.is_string();
    case Kind::kI64:
      return v.is_number_integer() &&
             (!v.is_number_unsigned() ||
              v.get<std::uint64_t>() <=
                  static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    case Kind::kU32:
      return v.is_number_unsigned() &&
             v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
    case Kind::kKdf:
      return fields_of(v, kKdfFields).has_value();
  }
  return false;
}

constexpr std::array<Field, 7> kManifestFields{{
    {"app_version", Kind::kString},
    {"schema", Kind::kI64},
    {"created_at", Kind::kString},
    {"computer", Kind::kString},
    {"members", Kind::kI64},
    {"transactions", Kind::kI64},
    {"holdings", Kind::kI64},
}};

constexpr std::array<Field, 7> kMetaFields{{
    {"version", Kind::kU32},
    {"kdf", Kind::kKdf},
    {"pw_salt", Kind::kString},
    {"pw_wrapped", Kind::kString},
    {"rc_salt", Kind::kString},
    {"rc_wrapped", Kind::kString},
    {"created_at", Kind::kString},
}};

}  // namespace

Json manifest_json(const Manifest& m) {
  return Json{{"app_version", m.app_version}, {"schema", m.schema},
              {"created_at", m.created_at},   {"computer", m.computer},
              {"members", m.members},         {"transactions", m.transactions},
              {"holdings", m.holdings}};
}

std::string manifest_text(const Manifest& m) {
  // nlohmann escapes exactly the quotation mark, the backslash and control characters and
  // writes lower-case \u escapes; other characters stay UTF-8 as they are.
  return manifest_json(m).dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
}

std::optional<Manifest> parse_manifest(std::string_view bytes) {
  auto value = parse_once_keyed(bytes);
  if (!value) return std::nullopt;
  auto f = fields_of(*value, kManifestFields);
  if (!f) return std::nullopt;
  const auto& v = *f;
  return Manifest{v[0]->get<std::string>(), v[1]->get<std::int64_t>(), v[2]->get<std::string>(),
                  v[3]->get<std::string>(), v[4]->get<std::int64_t>(), v[5]->get<std::int64_t>(),
                  v[6]->get<std::int64_t>()};
}

bool is_usable_key_file(std::string_view bytes) {
  auto value = parse_once_keyed(bytes);
  if (!value) return false;
  auto meta = fields_of(*value, kMetaFields);
  if (!meta) return false;
  auto kdf = fields_of(*(*meta)[1], kKdfFields);
  const auto m_cost = (*kdf)[0]->get<std::uint64_t>();
  const auto t_cost = (*kdf)[1]->get<std::uint64_t>();
  const auto p_cost = (*kdf)[2]->get<std::uint64_t>();
  // A restored ledger must open: settings beyond the vault's caps (or below Argon2's floors)
  // would make every unlock fail or run away.
  return m_cost <= crypto::kMaxMemoryKib && t_cost >= 1 && t_cost <= crypto::kMaxPasses &&
         p_cost >= 1 && p_cost <= crypto::kMaxLanes && m_cost >= 8 * p_cost;
}

}  // namespace brisvale::backup
