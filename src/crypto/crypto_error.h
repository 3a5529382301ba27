#pragma once

#include <stdexcept>
#include <string>

namespace brisvale::crypto {

// A failure of derivation, sealing or decoding, carrying its one-line text. Callers that
// must show their own sentence catch it; others let its text through.
class CryptoError : public std::runtime_error {
 public:
  explicit CryptoError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace brisvale::crypto
