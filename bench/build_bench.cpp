// Building the cloth of N x N particles through the engine's creation functions, beside
// building the same cloth straight into flat arrays; and taking every member of the engine's
// cloth out again through its remove, oldest first, newest first and in a random order. After
// timing, the program builds both once more and exits with an error unless they hold the same
// particles and constraints, to the bit.
//
// The heap keeps what is freed instead of giving it back to the system, so that every build
// after the first reuses memory that the one before it freed, as the engine's arenas always do:
// the times then compare the builds' own work, not the page faults of fresh memory, whose
// number would depend on what the heap happened to hold.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "bench/cloth.h"
#include "bench/flat_world.h"
#include "bench/ratio_reporter.h"
#include "engine/constraint.h"
#include "engine/verlet.h"

namespace {

constexpr std::int32_t kSizes[] = {32, 100, 316};
// Blocks up to this size come from the heap, and the heap keeps this much free at its top: the
// largest the allocator accepts, and far more than any array of the largest cloth.
constexpr int kKeptBytes = 32 << 20;

// Times build once per iteration; what it built is released untimed, by release.
template <class Build, class Release>
void TimeBuilds(benchmark::State& state, Build&& build, Release&& release) {
  for (auto _ : state) {
    auto built = build();
    benchmark::DoNotOptimize(built);
    state.PauseTiming();
    release(built);
    state.ResumeTiming();
  }
}

void ReleaseWorld(verlet2d::Ref<verlet2d::PhysicsWorld>& world) {
  world.reset();
  bench::ResetEngineLists();  // WorldList held the world too
}

void EngineBuild(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  bench::ResetEngineLists();
  TimeBuilds(
      state, [&] { return bench::MakeCloth(n); }, ReleaseWorld);
}

void FlatBuild(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TimeBuilds(
      state, [&] { return bench::FlatWorld::Cloth(n); },
      [](bench::FlatWorld& flat) { flat = bench::FlatWorld(); });
}

// Every member of a world that nothing was removed from, in creation order: its particles, then
// its constraints, each in the order of its array.
class Members {
 public:
  explicit Members(const verlet2d::PhysicsWorld& world)
      : particles_(Of<verlet2d::Verlet>(*world.VerletArray)),
        constraints_(Of<verlet2d::constraint>(*world.ConstraintArray)) {}

  std::size_t Count() const { return particles_.size() + constraints_.size(); }

  // Takes out the member at place i of the creation order.
  void Remove(std::size_t i) const {
    if (i < particles_.size())
      particles_[i]->remove();
    else
      constraints_[i - particles_.size()]->remove();
  }

 private:
  template <class Member>
  static std::vector<verlet2d::Ref<Member>> Of(const verlet2d::Array& slots) {
    std::vector<verlet2d::Ref<Member>> members;
    for (std::int32_t j = 0; j < slots.last; ++j)
      members.push_back(platform::Downcast<Member>(slots.Getbyindex(j)));
    return members;
  }

  std::vector<verlet2d::Ref<verlet2d::Verlet>> particles_;
  std::vector<verlet2d::Ref<verlet2d::constraint>> constraints_;
};

enum class Order { kOldestFirst, kNewestFirst, kRandom };

// The places in creation order of count members, in the order of removal.
std::vector<std::size_t> RemovalOrder(std::size_t count, Order order) {
  std::vector<std::size_t> places(count);
  std::iota(places.begin(), places.end(), std::size_t{0});
  if (order == Order::kNewestFirst)
    std::reverse(places.begin(), places.end());
  if (order == Order::kRandom)
    std::shuffle(places.begin(), places.end(), std::mt19937_64(20261228));
  return places;
}

// Times taking every member out of a cloth built untimed before each iteration.
void EngineRemoval(benchmark::State& state, Order order) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  bench::ResetEngineLists();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = bench::MakeCloth(n);
    const Members members(*world);
    const std::vector<std::size_t> places = RemovalOrder(members.Count(), order);
    state.ResumeTiming();
    for (std::size_t place : places) members.Remove(place);
    state.PauseTiming();
    ReleaseWorld(world);
    state.ResumeTiming();
  }
}

struct RemovalRun {
  const char* name;
  Order order;
};
constexpr RemovalRun kRemovals[] = {
    {"RemoveOldestFirst", Order::kOldestFirst},
    {"RemoveNewestFirst", Order::kNewestFirst},
    {"RemoveRandom", Order::kRandom},
};

// The floor and the engine side by side for each size, as in step_bench, and the removals.
void RegisterRuns() {
  for (std::int32_t n : kSizes) {
    benchmark::RegisterBenchmark("FlatBuild", FlatBuild)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineBuild", EngineBuild)->Arg(n)->Unit(benchmark::kMillisecond);
    for (const RemovalRun& removal : kRemovals) {
      benchmark::RegisterBenchmark(removal.name, EngineRemoval, removal.order)
          ->Arg(n)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

bool EngineBuildsTheFloorsCloth() {
  bool same = true;
  for (std::int32_t n : kSizes) {
    bench::ResetEngineLists();
    if (!(bench::FlatWorld::CopyOf(*bench::MakeCloth(n)) == bench::FlatWorld::Cloth(n))) {
      std::fprintf(stderr, "MISMATCH: the %dx%d cloths differ\n", n, n);
      same = false;
    }
  }
  bench::ResetEngineLists();
  return same;
}

void AddRatios(bench::RatioReporter& reporter) {
  reporter.AddEngineOverFloor("time to build", "EngineBuild", "FlatBuild", kSizes);
  for (const RemovalRun& removal : kRemovals)
    reporter.AddPerSize(std::string(removal.name) + " / EngineBuild", removal.name, "EngineBuild",
                        kSizes);
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kKeptBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptBytes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  RegisterRuns();
  bench::RatioReporter reporter;
  AddRatios(reporter);
  bench::RunWithRatios(reporter);
  if (!EngineBuildsTheFloorsCloth())
    return 1;
  std::printf("engine and floor build the same cloth at every size\n");
  return 0;
}
