/*
 * Does the engine's step over flat arrays, filled either from an existing world or straight from
 * the cloth's layout. Step relaxes the constraints in array order, each one seeing the positions
 * that those before it left, and integrates the particles after the last pass. The first pass
 * stores a target length and mass shares in each constraint, and the later passes reuse them. The
 * casts between float and double decide where values round, so rearranging the arithmetic can
 * change the results.
 */
#include "bench/flat_world.h"

#include <cmath>

#include "engine/constraint.h"
#include "engine/verlet.h"
#include "platform/draw.h"

namespace bench {
namespace {

// Subtracts in double, whereas Relax subtracts in float. The two can round differently, so one
// cannot stand in for the other.
float MeasuredDistance(const FlatParticle& a, const FlatParticle& b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return static_cast<float>(std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0)));
}

// Moves the target from the current length toward the rest length by 1/elasticity of the gap: at
// distance 12, rest length 10 and elasticity 20 it is 12 - 2/20 = 11.9. Elasticity 1 would close
// the whole gap, so the rest length is taken directly, as it is for NaN.
void AimAndWeigh(FlatConstraint& c, const FlatParticle& p1, const FlatParticle& p2, double dist) {
  if (c.elasticity == 1.0f || std::isnan(c.elasticity)) {
    c.TargetLength = c.OriginalLength;
  } else {
    c.TargetLength = static_cast<float>(dist - (dist - c.OriginalLength) / c.elasticity);
  }
  c.totmass = p1.mass + p2.mass;
  c.v1prop = p1.mass / c.totmass;
  c.v2prop = p2.mass / c.totmass;
}

// Adds in double and rounds to float once per coordinate.
void Displace(FlatParticle& p, double ox, double oy) {
  p.x = static_cast<float>(p.x + ox);
  p.y = static_cast<float>(p.y + oy);
}

void Relax(FlatConstraint& c, FlatParticle& p1, FlatParticle& p2, bool first_pass) {
  platform::DrawLine(p1.x, p1.y, p2.x, p2.y);
  const float dx = p1.x - p2.x;
  const float dy = p1.y - p2.y;
  const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  if (first_pass)
    AimAndWeigh(c, p1, p2, dist);
  const double diff = dist - c.TargetLength;
  // A BreakPoint of 0 turns breaking off. Compression gives a negative diff, so only stretching
  // can set the mark, and the correction below still runs.
  if (c.BreakPoint > 0.0f && diff > c.BreakPoint)
    c.setremove = 1;
  // With no length to divide by, both particles go to their mass-weighted mean point. p2 is
  // overwritten last, since both of p1's coordinates need its old position.
  if (c.TargetLength == 0.0f || std::isnan(c.TargetLength)) {
    p1.x = static_cast<float>(static_cast<double>(p1.x) * c.v1prop +
                              static_cast<double>(p2.x) * c.v2prop);
    p1.y = static_cast<float>(static_cast<double>(p1.y) * c.v1prop +
                              static_cast<double>(p2.y) * c.v2prop);
    p2.x = p1.x;
    p2.y = p1.y;
    return;
  }
  const double r = diff / c.TargetLength;
  const double rx = r * dx;
  const double ry = r * dy;
  // Each particle moves by the other's share of the mass, so the heavier moves less: with masses 1
  // and 3, p1 takes 0.75 of the correction. If only one is active it takes all of it, and if
  // neither is, nothing moves.
  if (p1.active == 1 && p2.active == 1) {
    Displace(p1, -rx * c.v2prop, -ry * c.v2prop);
    Displace(p2, rx * c.v1prop, ry * c.v1prop);
  } else if (p1.active == 1 && p2.active == 0) {
    Displace(p1, -rx, -ry);
  } else if (p1.active == 0 && p2.active == 1) {
    Displace(p2, rx, ry);
  }
}

// The velocity is the distance moved since the last integration plus the acceleration, so the
// relaxation's corrections carry over into it. The old position must be saved before x and y
// advance, and the acceleration is cleared because it counts for one step only.
void Integrate(FlatParticle& p) {
  const float stepx = p.x - p.oldx;
  const float stepy = p.y - p.oldy;
  p.velx = stepx + p.accx;
  p.vely = stepy + p.accy;
  p.oldx = p.x;
  p.oldy = p.y;
  p.x = p.x + p.velx;
  p.y = p.y + p.vely;
  p.accx = 0.0f;
  p.accy = 0.0f;
  platform::FillOval(static_cast<float>(p.x - 3.0), static_cast<float>(p.y - 3.0), 6.0f, 6.0f);
}

}  // namespace

FlatWorld FlatWorld::CopyOf(const verlet2d::PhysicsWorld& world) {
  FlatWorld flat;
  flat.iterations = world.CONSTRAINT_ITERATIONS;
  const verlet2d::Array& particles = *world.VerletArray;
  for (std::int32_t j = 0; j < particles.last; ++j) {
    const auto& p = static_cast<const verlet2d::Verlet&>(*particles.Getbyindex(j));
    flat.particles.push_back({p.pos->x, p.pos->y, p.oldpos->x, p.oldpos->y, p.vel->x, p.vel->y,
                              p.accvel->x, p.accvel->y, p.mass, p.active});
  }
  const verlet2d::Array& constraints = *world.ConstraintArray;
  for (std::int32_t j = 0; j < constraints.last; ++j) {
    const auto& c = static_cast<const verlet2d::constraint&>(*constraints.Getbyindex(j));
    flat.constraints.push_back({c.v1->index, c.v2->index, c.elasticity, c.TargetLength,
                                c.OriginalLength, c.BreakPoint, c.totmass, c.v1prop, c.v2prop,
                                c.setremove});
  }
  return flat;
}

FlatWorld FlatWorld::Cloth(std::int32_t n) {
  FlatWorld flat;
  flat.iterations = kClothIterations;
  for (std::int32_t row = 0; row < n; ++row) {
    for (std::int32_t col = 0; col < n; ++col) {
      const auto [pos, vel] = ClothParticleAt(row, col);
      // The old position lies one velocity behind, so that Integrate finds the starting velocity
      // again as x - oldx: 10 - 9.625 = 0.375 for row 0, column 1.
      flat.particles.push_back(
          {pos.x, pos.y, pos.x - vel.x, pos.y - vel.y, vel.x, vel.y, 0.0f, 0.0f, kClothMass, 1});
    }
  }
  ForEachClothTie(n, [&](std::int32_t first, std::int32_t second) {
    const float length = MeasuredDistance(flat.particles[first], flat.particles[second]);
    flat.constraints.push_back(
        {first, second, kClothElasticity, 0.0f, length, 0.0f, 0.0f, 0.0f, 0.0f, 0});
  });
  return flat;
}

void FlatWorld::Step() {
  for (std::int32_t i = 0; i < iterations; ++i) {
    for (FlatConstraint& c : constraints) Relax(c, particles[c.v1], particles[c.v2], i == 0);
  }
  for (FlatParticle& p : particles) Integrate(p);
}

std::vector<Point> FlatWorld::Positions() const {
  std::vector<Point> out;
  out.reserve(particles.size());
  for (const FlatParticle& p : particles) out.push_back({p.x, p.y});
  return out;
}

}  // namespace bench
