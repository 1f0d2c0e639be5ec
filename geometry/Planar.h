#pragma once

namespace varnelo {

// The plan position of a point: X and Y, the Z left out.
struct PlanarPoint {
  double x;
  double y;
};

// A directed straight segment; the direction is end - start and follows every Set.
struct Segment25D {
  PlanarPoint m_startPoint{};
  PlanarPoint m_endPoint{};
  PlanarPoint m_direction{};

  void Set(double startX, double startY, double endX, double endY) {
    m_startPoint = {startX, startY};
    m_endPoint = {endX, endY};
    m_direction = {endX - startX, endY - startY};
  }
};

// Where a point lies against a triangle.
enum class PointClass : int { Outside = 0, OnBoundary = 1, Inside = 2 };

}  // namespace varnelo
