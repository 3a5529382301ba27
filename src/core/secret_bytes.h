#pragma once

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace brisvale::crypto {

// A heap buffer for secrets of any length (passwords, decrypted documents, plaintext before
// sealing). The whole allocation is zeroed when the value ends or is moved from; it never
// converts to text. Its bytes start out unset, so large buffers cost no extra pass.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size)
      : data_(std::make_unique_for_overwrite<std::uint8_t[]>(size)), size_(size), capacity_(size) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept { steal(other); }
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      wipe();
      steal(other);
    }
    return *this;
  }
  ~SecretBytes() { wipe(); }

  static SecretBytes copy_of(std::span<const std::uint8_t> bytes) {
    SecretBytes out(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.data());
    return out;
  }
  // Takes the text's bytes and overwrites the text, so only this buffer holds the secret.
  static SecretBytes take(std::string& text) {
    SecretBytes out =
        copy_of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    sodium_memzero(text.data(), text.size());
    text.clear();
    return out;
  }

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() { return {data_.get(), size_}; }
  std::span<const std::uint8_t> span() const { return {data_.get(), size_}; }

  // Shortens the visible bytes; the dropped tail is zeroed at once.
  void truncate(std::size_t size) {
    if (size >= size_) return;
    sodium_memzero(data_.get() + size, size_ - size);
    size_ = size;
  }

 private:
  void wipe() noexcept {
    if (data_) sodium_memzero(data_.get(), capacity_);
    data_.reset();
    size_ = capacity_ = 0;
  }
  void steal(SecretBytes& other) noexcept {
    data_ = std::move(other.data_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = other.capacity_ = 0;
  }

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace brisvale::crypto
