// Drives two worlds through any sequence of the engine's operations, keeps a model of what
// each world must hold, and checks the worlds against it. The randomized test and the fuzz
// target both draw their operations and arguments from a Choices source.
//
// Everything goes: NaN, infinities, zero and negative values, flag bytes other than 0 and 1,
// pass counts of 0 or less, shared vectors, constraints across worlds or on removed particles,
// callbacks that add or remove wrappers while the list is being walked, objects other than
// wrappers in the callback lists, a draw target that removes, creates or replaces members or
// the world's fields in the middle of a step, and members and foreign objects whose
// destructors change the world. So does misuse that the engine refuses: null arguments,
// elasticities of 0, particles whose masses add up to 0, targets that are not finite, removing
// a member twice or while its kind is walked, creating into an array of no slots, slots
// below last that hold no member, and members whose fields a walk needs reset to the null
// object, before the walk or by the draw target. The driver expects the very exception that each
// refusal gives, and a world left as it was.
//
// A world's values stay finite as long as everything fed to it is of moderate size: no NaN
// may then appear in it. What is fed, and what its steps draw, is watched; once something
// non-finite or huge is seen, the world is exempt from that check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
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
  kFill,          // many particles, each tied to the one before, in one operation
  kSetMass,       // the public field, so that a step may meet masses that add up to 0
  kNullArgument,  // one of the calls that refuse the null object
  kArm,           // the draw target acts at a chosen line or disc of a later walk
  kEcho,          // a member or a foreign object whose destructor changes the world
  kDropEcho,      // lets one of those go
  kDropForeign,   // takes a foreign object out of a callback list
  kHole,   // a step meets a slot below last that holds no member, or a member with a field that
           // it needs reset to the null object
  kCount,  // number of operations, not one of them
};

class WorldDriver final : platform::DrawTarget {
 public:
  // Sets up fresh program-wide lists, makes the worlds and becomes the draw target. The steps
  // and inits together draw at most draw_budget lines and discs, less the particles looked at
  // after each walk; a walk that would go beyond it is skipped, so that one long input cannot
  // run for long.
  // Apply says what it did only when describe is set.
  explicit WorldDriver(bool describe = true,
                       std::size_t draw_budget = std::numeric_limits<std::size_t>::max());
  // Drops the program-wide lists and the draw target.
  ~WorldDriver() override;
  WorldDriver(const WorldDriver&) = delete;
  WorldDriver& operator=(const WorldDriver&) = delete;

  // Carries out op with arguments from choices, and says what it did (when describing).
  std::string Apply(Op op, Choices& choices);

  // Empty when the worlds hold what the model says and every invariant holds; otherwise
  // the first thing found wrong.
  std::string Check();
  // The same for what the last operation can have changed, at a cost that does not grow
  // with the worlds.
  std::string CheckChanged();

  std::size_t LiveParticles(int world) const { return worlds_[world].particles.size(); }
  std::size_t LiveConstraints(int world) const { return worlds_[world].constraints.size(); }

  static constexpr int kWorlds = 2;
  // Creation stops at this many members of a kind in a world: past two growths of the arrays.
  static constexpr std::size_t kMaxMembers = 300;

 private:
  // One entry of a callback list: a registration, or an object put there by other means.
  struct Entry {
    int registration;                          // index into registrations_, or kForeign
    const platform::Object* object = nullptr;  // a foreign entry's object
    bool live = true;
  };
  static constexpr int kForeign = -1;
  static constexpr std::size_t kMaxAppendedTo = 16;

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
    std::int32_t used = 0;  // slots that have ever held a member
    std::size_t size() const { return list.size(); }
  };

  struct WorldModel {
    Ref<verlet2d::PhysicsWorld> world;
    Members<verlet2d::Verlet> particles;
    Members<verlet2d::constraint> constraints;
    std::vector<Entry> properties;
    std::vector<Entry> inits;
    std::int32_t iterations = 10;
    bool wild = false;  // fed or showed something non-finite or huge: NaN may come
  };

  // A particle or constraint ever made, with what must stay true of it once out of its world
  // (removed, or left behind when the world's array and list were replaced).
  template <class T>
  struct Made {
    Ref<T> object;
    int world;
    bool removed = false;
    std::int32_t index_at_removal = 0;
  };

  // What the draw target does once, at a chosen line or disc of a later walk.
  enum class DrawAction {
    kRemoveParticle,
    kRemoveConstraint,
    kCreateParticle,
    kCreateConstraint,
    kReplaceParticles,    // the world's VerletArray (or its storage) and VerletList, by new ones
    kReplaceConstraints,  // the same for its constraints
    kReplaceOtherList,    // a callback list of the world not walked
    kCount,
  };
  struct Armed {
    bool at_line;              // else at a disc
    std::uint32_t calls_left;  // lines or discs to go before it acts
    DrawAction action;
    int world;           // where it creates or replaces
    std::uint32_t pick;  // which member it takes, how many slots a new array has, and whether
                         // only the array's storage is replaced
  };

  // A particle that the driver lets go of, whose destructor then creates a particle in its
  // world or removes one.
  class EchoParticle;
  struct Echo {
    std::weak_ptr<verlet2d::Verlet> particle;
    int world;
    bool in_world = true;
  };
  // A foreign object whose destructor appends the null object to its world's list of the
  // kind it stood in.
  class EchoObject;

  // A slot that the last operation filled or emptied.
  struct ChangedSlot {
    int world;
    bool constraints;
    std::int32_t slot;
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
  // Removes made[i], or expects the refusal when it is out of its world already or its kind
  // is being walked in its world.
  template <class T>
  std::string RemoveMember(const char* what, std::vector<Made<T>>& made,
                           Members<T> WorldModel::*members, std::size_t i);
  // The world's list and array of a kind by new ones, or, with storage_only, the array's
  // storage (emptied) in place of the array.
  template <class T>
  void ReplaceMembers(int world, std::vector<Made<T>>& made, Members<T> WorldModel::*members,
                      Ref<verlet2d::ObjectList> verlet2d::PhysicsWorld::*list,
                      Ref<verlet2d::Array> verlet2d::PhysicsWorld::*array, std::int32_t slots,
                      bool storage_only);
  std::string RefusedForNoSlots(const std::string& done, const std::function<void()>& create);
  std::string Arm(Choices& choices);
  void Act(bool at_line);
  std::string MakeEcho(Choices& choices);
  std::string DropEcho(Choices& choices);
  std::string DropForeign(Choices& choices);
  std::string Hole(Choices& choices);
  std::string Unset(Choices& choices);
  // Runs what a due reset of Unset's does, at the line or disc it waits for.
  void ResetWhenDue();
  // What an echo's destructor does.
  void Echoed(int world, bool creates);
  void EchoedInList(int world, bool init);
  template <class T>
  void ModelAddMember(int world, Members<T>& members, T* object);
  template <class T>
  void ModelRemoveMember(int world, Members<T>& members, T* object);
  std::string CreateParticle(int world, const Ref<verlet2d::Vect>& pos,
                             const Ref<verlet2d::Vect>& vel, float mass, std::uint8_t active,
                             std::uint8_t ghost);
  std::string CreateConstraint(int world, const Ref<verlet2d::Verlet>& v1,
                               const Ref<verlet2d::Verlet>& v2, float elasticity, float break_point,
                               float length);
  std::string Fill(Choices& choices);
  std::string PassNull(Choices& choices);

  template <class T>
  std::string CheckMembers(const char* what, int w, const Members<T>& model,
                           const verlet2d::ObjectList& list, const verlet2d::Array& array) const;
  std::string CheckWorld(int w) const;
  template <class T>
  std::string CheckCounts(const char* what, int w, const Members<T>& model,
                          const verlet2d::ObjectList& list, const verlet2d::Array& array) const;
  template <class T>
  const char* SlotFault(int w, const Members<T>& model, const verlet2d::Array& array,
                        std::int32_t slot) const;
  template <class T>
  std::string CheckSlot(const char* what, int w, const Members<T>& model,
                        const verlet2d::Array& array, std::int32_t slot) const;
  std::string CheckSlots();
  std::string CheckCallbackList(const char* what, int w, const std::vector<Entry>& model,
                                const verlet2d::ObjectList& list) const;
  std::string CheckCallbackLists(int w) const;
  // Compares the wrappers of FunctionPtrList from entry `from` on with the registrations.
  std::string CheckWrappers(std::size_t from);
  std::string CheckRemoved() const;

  // Keeps the first fault found; an empty one is none.
  void Note(const std::string& fault);

  // The watch on NaN: what is fed to a world, what its steps draw, and its particles after.
  void Feed(int world, std::initializer_list<float> values);
  void Watch(std::initializer_list<float> values);
  std::string CheckFinite(int world, const verlet2d::Verlet& p);
  std::string CheckFiniteAfterWalk(int world);
  // Cross-world links and shared vectors couple the worlds: from then on both go wild at once.
  void Join();

  Ref<verlet2d::Vect> SomeVector(int world, Choices& choices);

  // Draw target: counts what the steps draw and watches its coordinates.
  void Clear() override {}
  void Line(float x1, float y1, float x2, float y2) override;
  void FillOval(float x, float y, float w, float h) override;
  void Present() override {}

  WorldModel worlds_[kWorlds];
  std::vector<Registration> registrations_;
  std::vector<Made<verlet2d::Verlet>> particles_;
  std::vector<Made<verlet2d::constraint>> constraints_;
  // Every vector made, so that particles may share one, and the world it was made for.
  std::vector<Ref<verlet2d::Vect>> vectors_;
  std::vector<int> vector_worlds_;
  std::vector<int> calls_;     // test callbacks run by the current walk
  int walking_ = 0;            // the world whose list is being walked
  bool drawing_line_ = false;  // in the draw target: the constraints are walked, else particles
  bool drawing_ = false;
  bool reshaped_ = false;  // the walked world's members changed during the walk
  std::optional<Armed> armed_;
  // Unset's reset of a field, and the lines or discs to go before it.
  struct PendingReset {
    std::uint32_t calls_left;
    std::function<void()> reset;
  };
  std::optional<PendingReset> pending_reset_;
  std::vector<Echo> echoes_;
  std::string fault_;  // what a walk did wrong, if anything
  std::size_t lines_ = 0;
  std::size_t ovals_ = 0;
  bool describe_;
  std::size_t draw_budget_;
  bool joined_ = false;

  // What the last operation changed, for CheckChanged.
  std::vector<ChangedSlot> changed_slots_;
  bool callbacks_changed_[kWorlds] = {};
  bool walked_ = false;
  // The wrapper of each registration, as far as FunctionPtrList was compared with them.
  std::vector<const platform::Object*> wrappers_;

  static WorldDriver* current_;
};

}  // namespace reliability
