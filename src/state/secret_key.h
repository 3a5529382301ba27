#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace brisvale {

// The raw 32-byte database key. Its bytes are zeroed whenever a value ends: on destruction,
// on move (the source), and on assignment (the old key). It never converts to text.
class SecretKey {
 public:
  static constexpr std::size_t kSize = 32;

  SecretKey() { bytes_.fill(0); }
  explicit SecretKey(std::span<const std::uint8_t, kSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
  }
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }
  SecretKey& operator=(SecretKey&& other) noexcept {
    if (this != &other) {
      bytes_ = other.bytes_;
      other.wipe();
    }
    return *this;
  }
  ~SecretKey() { wipe(); }

  SecretKey clone() const {
    return SecretKey(std::span<const std::uint8_t, kSize>(bytes_.data(), kSize));
  }
  std::span<const std::uint8_t, kSize> bytes() const { return bytes_; }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  void wipe() noexcept { sodium_memzero(bytes_.data(), bytes_.size()); }
  std::array<std::uint8_t, kSize> bytes_;
};

}  // namespace brisvale
