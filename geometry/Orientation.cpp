#include "geometry/Orientation.h"

#include <cmath>
#include <cstddef>

namespace varnelo {

namespace {

// Error-free transformations: a + b = sum + error and a * b = product + error exactly,
// in round-to-nearest arithmetic without fused multiply-add.
void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double bVirtual = sum - a;
  const double aVirtual = sum - bVirtual;
  error = (a - aVirtual) + (b - bVirtual);
}

// Splits a into two halves of at most 26 significant bits each (Dekker).
void Split(double a, double& high, double& low) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double c = kSplitter * a;
  const double big = c - a;
  high = c - big;
  low = a - high;
}

void TwoProduct(double a, double b, double& product, double& error) {
  product = a * b;
  double aHigh, aLow, bHigh, bLow;
  Split(a, aHigh, aLow);
  Split(b, bHigh, bLow);
  const double err1 = product - aHigh * bHigh;
  const double err2 = err1 - aLow * bHigh;
  const double err3 = err2 - aHigh * bLow;
  error = aLow * bLow - err3;
}

// A sum of doubles held without rounding: components in increasing magnitude, none
// overlapping, so the sign of the sum is the sign of the largest non-zero component.
class Expansion {
 public:
  void Add(double b) {
    double q = b;
    for (std::size_t i = 0; i < m_size; ++i) {
      double sum, error;
      TwoSum(q, m_parts[i], sum, error);
      m_parts[i] = error;
      q = sum;
    }
    m_parts[m_size++] = q;
  }
  int Sign() const {
    for (std::size_t i = m_size; i-- > 0;) {
      if (m_parts[i] > 0.0) return 1;
      if (m_parts[i] < 0.0) return -1;
    }
    return 0;
  }

 private:
  double m_parts[16]{};
  std::size_t m_size = 0;
};

}  // namespace

namespace detail {

int ExactOrientation(double ax, double ay, double bx, double by, double cx, double cy) {
  // (ax - cx)(by - cy) - (ay - cy)(bx - cx), multiplied out so that every product is of
  // two input coordinates and can be taken exactly.
  const double terms[6][2] = {{ax, by}, {-ax, cy}, {-cx, by}, {-ay, bx}, {ay, cx}, {cy, bx}};
  Expansion sum;
  for (const auto& term : terms) {
    double product, error;
    TwoProduct(term[0], term[1], product, error);
    if (!std::isfinite(product) || !std::isfinite(error)) return 0;
    sum.Add(error);
    sum.Add(product);
  }
  return sum.Sign();
}

}  // namespace detail

}  // namespace varnelo
