#pragma once

#include <cstdint>
#include <cstring>

// Little-endian fields and the packed RK number, shared by the two binary formats.
namespace brisvale::sheets {

inline std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline double f64(const std::uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// A 30-bit packed number: an integer or the top of a double, optionally divided by 100.
struct RkValue {
  bool integer;
  std::int64_t i;
  double f;
};
inline RkValue decode_rk(std::uint32_t rk) {
  const bool by100 = rk & 1;
  if (rk & 2) {
    const std::int32_t v = static_cast<std::int32_t>(rk) >> 2;
    if (!by100) return {true, v, 0};
    return {false, 0, v / 100.0};
  }
  const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
  double v;
  std::memcpy(&v, &bits, 8);
  return {false, 0, by100 ? v / 100.0 : v};
}

}  // namespace brisvale::sheets
