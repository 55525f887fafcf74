// Drives two worlds through any sequence of the engine's operations, keeps a model of what
// each world must hold, and checks the worlds against it. The randomized test and the fuzz
// target both draw their operations and arguments from a Choices source.
//
// The driver keeps every call within the engine's limits of use: it removes a particle or a
// constraint at most once, never passes the null object as a vector, never sets an
// elasticity of 0 and never links two particles whose masses add up to 0. Everything else
// goes: NaN, infinities, zero and negative values, flag bytes other than 0 and 1, pass counts
// of 0 or less, shared vectors, constraints across worlds or on removed particles, callbacks
// that add or remove wrappers while the list is being walked, and objects other than wrappers
// in the callback lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/vect.h"
#include "engine/verlet.h"
#include "platform/draw.h"

namespace reliability {

using platform::Ref;

// Floats from the edges of the domain, and a few plain ones, for the Choices to draw from.
inline constexpr float kEdgeFloats[] = {0.0f,
                                        -0.0f,
                                        1.0f,
                                        -1.0f,
                                        0.5f,
                                        -100.0f,
                                        350.0f,
                                        1e30f,
                                        -1e30f,
                                        2147483648.0f,
                                        std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::lowest(),
                                        std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::denorm_min(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::quiet_NaN(),
                                        -std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::signaling_NaN()};

// Where the operations' arguments come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // 0 .. n - 1, for n >= 1.
  virtual std::uint32_t Below(std::uint32_t n) = 0;
  // Any float, the edges of the domain included.
  virtual float Float() = 0;
  virtual std::uint8_t Byte() = 0;
};

enum class Op {
  kCreateParticle,
  kRemoveParticle,
  kCreateConstraint,
  kRemoveConstraint,
  kMove,
  kPosition,
  kSetVelocity,
  kGetVelocity,
  kSetElasticity,
  kSetLength,
  kSetIterations,
  kAddProperty,
  kRemoveProperty,
  kAddPropertyInit,
  kRemovePropertyInit,
  kAppendForeign,
  kInit,
  kStep,
  kCount,  // number of operations, not one of them
};

class WorldDriver final : platform::DrawTarget {
 public:
  // Sets up fresh program-wide lists, makes the worlds and becomes the draw target.
  WorldDriver();
  // Drops the program-wide lists and the draw target.
  ~WorldDriver() override;
  WorldDriver(const WorldDriver&) = delete;
  WorldDriver& operator=(const WorldDriver&) = delete;

  // Carries out op with arguments from choices, and says what it did.
  std::string Apply(Op op, Choices& choices);

  // Empty when the worlds hold what the model says and every invariant holds; otherwise
  // the first thing found wrong.
  std::string Check() const;

  std::size_t LiveParticles(int world) const { return worlds_[world].particles.size(); }
  std::size_t LiveConstraints(int world) const { return worlds_[world].constraints.size(); }

  static constexpr int kWorlds = 2;

 private:
  // One entry of a callback list: a registration, or an object put there by other means.
  struct Entry {
    int registration;  // index into registrations_, or kForeign
    bool live = true;
  };
  static constexpr int kForeign = -1;
  static constexpr std::size_t kMaxAppendedTo = 64;

  struct Registration {
    int callback;  // index into the callback table
  };

  // What one world must hold. Particles and constraints: the list in creation order, the
  // array in slot order (a removal moves the last one into the freed slot).
  template <class T>
  struct Members {
    std::vector<T*> list;
    std::vector<T*> array;
    std::int32_t capacity = 100;
    std::size_t size() const { return list.size(); }
  };

  struct WorldModel {
    Ref<verlet2d::PhysicsWorld> world;
    Members<verlet2d::Verlet> particles;
    Members<verlet2d::constraint> constraints;
    std::vector<Entry> properties;
    std::vector<Entry> inits;
    std::int32_t iterations = 10;
  };

  // A particle or constraint ever made, with what must stay true of it after removal.
  template <class T>
  struct Made {
    Ref<T> object;
    int world;
    bool removed = false;
    std::int32_t index_at_removal = 0;
  };

  // Test callbacks: what each does when a walk reaches it.
  static std::int32_t PlainA(const Ref<verlet2d::PhysicsWorld>& world);
  static std::int32_t PlainB(const Ref<verlet2d::PhysicsWorld>& world);
  static std::int32_t RemoveSelf(const Ref<verlet2d::PhysicsWorld>& world);
  static std::int32_t RemoveSelfInit(const Ref<verlet2d::PhysicsWorld>& world);
  static std::int32_t RemovePlainA(const Ref<verlet2d::PhysicsWorld>& world);
  static std::int32_t AddPlainB(const Ref<verlet2d::PhysicsWorld>& world);
  static const verlet2d::WorldCallback kCallbacks[];
  static const char* const kCallbackNames[];
  static const int kCallbackCount;
  static int CallbackId(verlet2d::WorldCallback callback);
  void Called(int callback, const Ref<verlet2d::PhysicsWorld>& world);

  // The model's side of the callback lists.
  void ModelAdd(int world, bool init, int callback);
  void ModelRemove(int world, bool init, int callback);
  void ModelEffect(int world, int callback);
  // The callbacks that a walk of the list runs, in order, applying their effects to the model.
  std::vector<int> ModelWalk(int world, bool init);
  // Runs a walk for real and compares what ran and what was drawn with the model.
  std::string Walk(int world, bool init);

  template <class T>
  std::string RemoveOne(const char* what, std::vector<Made<T>>& made,
                        Members<T> WorldModel::*members, Choices& choices);
  template <class T>
  static void ModelAddMember(Members<T>& members, T* object);
  template <class T>
  static void ModelRemoveMember(Members<T>& members, T* object);
  template <class T>
  std::string CheckMembers(const char* what, int w, const Members<T>& model,
                           const verlet2d::ObjectList& list, const verlet2d::Array& array) const;
  // Registration number of each wrapper in FunctionPtrList.
  using Wrappers = std::unordered_map<const platform::Object*, int>;
  std::string CheckCallbackList(const char* what, int w, const std::vector<Entry>& model,
                                const verlet2d::ObjectList& list, const Wrappers& wrappers) const;

  Ref<verlet2d::Vect> SomeVector(Choices& choices);

  // Draw target: counts what the steps draw.
  void Clear() override {}
  void Line(float, float, float, float) override { ++lines_; }
  void FillOval(float, float, float, float) override { ++ovals_; }
  void Present() override {}

  WorldModel worlds_[kWorlds];
  std::vector<Registration> registrations_;
  std::vector<Made<verlet2d::Verlet>> particles_;
  std::vector<Made<verlet2d::constraint>> constraints_;
  std::vector<Ref<verlet2d::Vect>> vectors_;  // so that particles may share a vector
  std::vector<int> calls_;                    // test callbacks run by the current walk
  int walking_ = 0;                           // the world whose list is being walked
  std::string fault_;                         // what a walk did wrong, if anything
  std::size_t lines_ = 0;
  std::size_t ovals_ = 0;

  static WorldDriver* current_;
};

}  // namespace reliability
