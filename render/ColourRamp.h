#pragma once

#include <array>
#include <cstdint>

namespace varnelo {

// Elevation colours: the range [minZ, maxZ] runs through blue-green, green, yellow, brown
// and white, linear between these stops; heights outside the range take the end colour.
// The colours come from a table fine enough that neighbouring entries differ by at most
// one step per channel, so a pixel costs a multiply and a look-up.
class ColourRamp {
 public:
  static constexpr int kSteps = 1024;  // table intervals; each stop falls on an entry

  ColourRamp(double minZ, double maxZ);

  // Packed RGBA (see RgbaImage.h), opaque.
  std::uint32_t Colour(double z) const { return m_table[Index(z)]; }

  // Table position of a height, for callers that look up many.
  int Index(double z) const { return IndexOfPosition((z - m_minZ) * m_scale); }
  static int IndexOfPosition(double position) {
    if (!(position > 0.0)) return 0;  // below the range, or not a number
    if (position >= kSteps) return kSteps;
    return static_cast<int>(position + 0.5);
  }
  std::uint32_t Entry(int index) const { return m_table[static_cast<std::size_t>(index)]; }

  double MinZ() const { return m_minZ; }
  // Table positions per unit of height; 0 for an empty range, whose heights all take the
  // first colour.
  double Scale() const { return m_scale; }

 private:
  double m_minZ;
  double m_scale;
  std::array<std::uint32_t, kSteps + 1> m_table{};
};

}  // namespace varnelo
