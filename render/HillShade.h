#pragma once

#include <cstdint>

#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"

namespace varnelo {

// Light from the north-west (azimuth 315 degrees, clockwise from north), 45 degrees above
// the horizon.
inline constexpr double kLightAzimuthDegrees = 315.0;
inline constexpr double kLightAltitudeDegrees = 45.0;

// Cosine between the face's upward normal and the direction to the light, 0 when the face
// turns away from it (or has no area). The corners may come in either order.
double LambertFactor(const Vector3& a, const Vector3& b, const Vector3& c);
double LambertFactor(const Face25D& face);

// Brightness of a face for a Lambert factor: never darker than 0.35, so that faces turned
// away from the light keep their elevation colour.
inline double ShadeOfLambert(double lambert) {
  return 0.35 + 0.65 * lambert;
}

// A brightness as a multiplier in 256ths (256 leaves a colour as it is).
std::uint32_t ShadeLevel(double brightness);

// The colour's red, green and blue times level / 256; alpha stays.
inline std::uint32_t ApplyShade(std::uint32_t colour, std::uint32_t level) {
  const std::uint32_t redBlue = ((colour & 0x00FF00FFu) * level >> 8) & 0x00FF00FFu;
  const std::uint32_t green = ((colour & 0x0000FF00u) * level >> 8) & 0x0000FF00u;
  return (colour & 0xFF000000u) | redBlue | green;
}

}  // namespace varnelo
