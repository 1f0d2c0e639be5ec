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

const LightDirection kLight = MakeLight();

}  // namespace

double LambertFactor(const Face25D& face) {
  // Sides relative to the first corner: survey coordinates cancel before they multiply.
  const Vertex25D& a = *face.m_v[0];
  const double ux = face.m_v[1]->x - a.x;
  const double uy = face.m_v[1]->y - a.y;
  const double uz = face.m_v[1]->z - a.z;
  const double vx = face.m_v[2]->x - a.x;
  const double vy = face.m_v[2]->y - a.y;
  const double vz = face.m_v[2]->z - a.z;
  double nx = uy * vz - uz * vy;
  double ny = uz * vx - ux * vz;
  double nz = ux * vy - uy * vx;
  if (nz < 0.0) {  // the upward side, whatever the corner order
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0.0)) return 0.0;
  return std::clamp((nx * kLight.x + ny * kLight.y + nz * kLight.z) / length, 0.0, 1.0);
}

std::uint32_t ShadeLevel(double brightness) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(brightness, 0.0, 1.0) * 256.0));
}

}  // namespace varnelo
