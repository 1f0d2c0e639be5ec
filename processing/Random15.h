#pragma once

#include <cstdint>

namespace varnelo {

// A small portable generator of uniform integers 0 to 32767: the linear congruential
// recurrence of the C standard's sample rand(). Written out so that a seed gives the same
// sequence with every compiler and library, which makes a seeded TIN build reproducible.
class Random15 {
 public:
  static constexpr std::int32_t kMax = 32767;

  explicit Random15(std::uint32_t seed) : m_state(seed) {}

  std::int32_t Next() {
    m_state = m_state * 1103515245u + 12345u;
    return static_cast<std::int32_t>((m_state / 65536u) % 32768u);
  }

 private:
  std::uint32_t m_state;
};

}  // namespace varnelo
