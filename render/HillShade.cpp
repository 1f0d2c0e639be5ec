/*
 * Measures how squarely a triangle faces one fixed light and turns a brightness into a
 * whole-number multiplier. ShadeOfLambert in the header fits between LambertFactor and ShadeLevel,
 * whose result suits ApplyShade.
 */
#include "render/HillShade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnelo {
namespace {

struct LightDirection {
  double x;
  double y;
  double z;
};

LightDirection MakeLight() {
  const double azimuth = kLightAzimuthDegrees * std::numbers::pi / 180.0;
  const double altitude = kLightAltitudeDegrees * std::numbers::pi / 180.0;
  return {std::sin(azimuth) * std::cos(altitude), std::cos(azimuth) * std::cos(altitude), std::sin(altitude)};
}

// With x east and y north this is about (-0.5, 0.5, 0.707), already of length one, so
// LambertFactor divides by the normal's length alone.
const LightDirection kLight = MakeLight();

}  // namespace

double LambertFactor(const Vector3& a, const Vector3& b, const Vector3& c) {
  // Sides relative to the first corner: survey coordinates cancel before they multiply.
  const double ux = b.x - a.x;
  const double uy = b.y - a.y;
  const double uz = b.z - a.z;
  const double vx = c.x - a.x;
  const double vy = c.y - a.y;
  const double vz = c.z - a.z;
  double nx = uy * vz - uz * vy;
  double ny = uz * vx - ux * vz;
  double nz = ux * vy - uy * vx;
  if (nz < 0.0) {  // the upward side, whatever the corner order
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // The negated test catches a NaN length as well as zero.
  if (!(length > 0.0)) return 0.0;
  return std::clamp((nx * kLight.x + ny * kLight.y + nz * kLight.z) / length, 0.0, 1.0);
}

double LambertFactor(const Face25D& face) {
  const auto corner = [&face](int i) { return Vector3{face.m_v[i]->x, face.m_v[i]->y, face.m_v[i]->z}; };
  return LambertFactor(corner(0), corner(1), corner(2));
}

// A level face has factor 0.707, brightness 0.81 and so level 207.
std::uint32_t ShadeLevel(double brightness) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(brightness, 0.0, 1.0) * 256.0));
}

}  // namespace varnelo
