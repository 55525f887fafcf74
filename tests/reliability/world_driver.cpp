#include "tests/reliability/world_driver.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "engine/function_ptr.h"
#include "engine/object_array.h"

namespace reliability {
namespace {

using verlet2d::constraint;
using verlet2d::PhysicsWorld;
using verlet2d::Vect;
using verlet2d::Verlet;

// An elasticity of 0 is outside the limits of use (the relaxation divides by it).
float NonZeroElasticity(float e) {
  return e == 0.0f ? 1.0f : e;
}

std::uint8_t Flag(Choices& choices) {
  return choices.Below(4) < 3 ? static_cast<std::uint8_t>(choices.Below(2)) : choices.Byte();
}

// World 0 gets most of the members, so that its arrays grow several times.
int SomeWorld(Choices& choices) {
  return choices.Below(4) == 0 ? 1 : 0;
}

std::int32_t PassCount(Choices& choices) {
  static const std::int32_t kCounts[] = {
      std::numeric_limits<std::int32_t>::min(), -3, -1, 0, 1, 2, 3, 10, 10, 10};
  return kCounts[choices.Below(std::size(kCounts))];
}

std::size_t LiveEntries(const auto& list) {
  return std::count_if(list.begin(), list.end(), [](const auto& entry) { return entry.live; });
}

template <class T>
std::string Describe(const char* what, int world, const T& detail) {
  std::ostringstream out;
  out << what << " in world " << world << ": " << detail;
  return out.str();
}

}  // namespace

WorldDriver* WorldDriver::current_ = nullptr;

const verlet2d::WorldCallback WorldDriver::kCallbacks[] = {
    &constraint::Update, &Verlet::Update, &PlainA,       &PlainB,
    &RemoveSelf,         &RemoveSelfInit, &RemovePlainA, &AddPlainB,
};
const char* const WorldDriver::kCallbackNames[] = {
    "constraint::Update", "Verlet::Update", "PlainA",       "PlainB",
    "RemoveSelf",         "RemoveSelfInit", "RemovePlainA", "AddPlainB",
};
const int WorldDriver::kCallbackCount = static_cast<int>(std::size(kCallbacks));

int WorldDriver::CallbackId(verlet2d::WorldCallback callback) {
  return static_cast<int>(std::find(std::begin(kCallbacks), std::end(kCallbacks), callback) -
                          std::begin(kCallbacks));
}

WorldDriver::WorldDriver() {
  verlet2d::WorldList = std::make_shared<platform::ObjectList>();
  verlet2d::FunctionPtrList = std::make_shared<platform::ObjectList>();
  current_ = this;
  platform::SetDrawTarget(this);
  for (int w = 0; w < kWorlds; ++w) {
    worlds_[w].world = PhysicsWorld::Create(800.0f, 600.0f, w);
    ModelAdd(w, false, CallbackId(&constraint::Update));
    ModelAdd(w, false, CallbackId(&Verlet::Update));
  }
}

WorldDriver::~WorldDriver() {
  platform::SetDrawTarget(nullptr);
  current_ = nullptr;
  verlet2d::WorldList.reset();
  verlet2d::FunctionPtrList.reset();
}

// ---- Test callbacks ----

void WorldDriver::Called(int callback, const Ref<PhysicsWorld>& world) {
  calls_.push_back(callback);
  if (world != worlds_[walking_].world && fault_.empty())
    fault_ = std::string(kCallbackNames[callback]) + " was called with another world";
}

std::int32_t WorldDriver::PlainA(const Ref<PhysicsWorld>& world) {
  current_->Called(CallbackId(&PlainA), world);
  return 0;
}

std::int32_t WorldDriver::PlainB(const Ref<PhysicsWorld>& world) {
  current_->Called(CallbackId(&PlainB), world);
  return 1;  // a nonzero result must not stop the walk
}

std::int32_t WorldDriver::RemoveSelf(const Ref<PhysicsWorld>& world) {
  current_->Called(CallbackId(&RemoveSelf), world);
  return world->RemoveProperty(&RemoveSelf);
}

std::int32_t WorldDriver::RemoveSelfInit(const Ref<PhysicsWorld>& world) {
  current_->Called(CallbackId(&RemoveSelfInit), world);
  return world->RemovePropertyInit(&RemoveSelfInit);
}

std::int32_t WorldDriver::RemovePlainA(const Ref<PhysicsWorld>& world) {
  current_->Called(CallbackId(&RemovePlainA), world);
  return world->RemoveProperty(&PlainA);
}

// Stops short of kMaxAppendedTo entries, or every step would lengthen the lists that each
// check walks, and long inputs would run for minutes.
std::int32_t WorldDriver::AddPlainB(const Ref<PhysicsWorld>& world) {
  current_->Called(CallbackId(&AddPlainB), world);
  if (world->Properties->Count() >= kMaxAppendedTo)
    return 0;
  return world->AddProperty(&PlainB);
}

// ---- The model of the callback lists ----

void WorldDriver::ModelAdd(int world, bool init, int callback) {
  registrations_.push_back({callback});
  auto& list = init ? worlds_[world].inits : worlds_[world].properties;
  list.push_back({static_cast<int>(registrations_.size()) - 1});
}

// The lookup is program-wide: only the first wrapper ever made for the callback can go, and
// only from the list it stands in.
void WorldDriver::ModelRemove(int world, bool init, int callback) {
  int first = kForeign;
  for (std::size_t r = 0; r < registrations_.size() && first == kForeign; ++r) {
    if (registrations_[r].callback == callback)
      first = static_cast<int>(r);
  }
  if (first == kForeign)
    return;
  auto& list = init ? worlds_[world].inits : worlds_[world].properties;
  for (auto& entry : list) {
    if (entry.live && entry.registration == first) {
      entry.live = false;
      return;
    }
  }
}

void WorldDriver::ModelEffect(int world, int callback) {
  const auto f = kCallbacks[callback];
  if (f == &RemoveSelf)
    ModelRemove(world, false, callback);
  else if (f == &RemoveSelfInit)
    ModelRemove(world, true, callback);
  else if (f == &RemovePlainA)
    ModelRemove(world, false, CallbackId(&PlainA));
  else if (f == &AddPlainB && LiveEntries(worlds_[world].properties) < kMaxAppendedTo)
    ModelAdd(world, false, CallbackId(&PlainB));
}

// A walk reaches entries appended while it runs and skips entries removed before it reaches
// them; removed entries leave the list once the walk is over.
std::vector<int> WorldDriver::ModelWalk(int world, bool init) {
  auto& list = init ? worlds_[world].inits : worlds_[world].properties;
  std::vector<int> ran;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (!list[k].live || list[k].registration == kForeign)
      continue;
    const int callback = registrations_[list[k].registration].callback;
    ran.push_back(callback);
    ModelEffect(world, callback);
  }
  return ran;
}

std::string WorldDriver::Walk(int world, bool init) {
  WorldModel& m = worlds_[world];
  const std::vector<int> expected = ModelWalk(world, init);
  std::vector<int> expected_calls;
  std::size_t expected_lines = 0;
  std::size_t expected_ovals = 0;
  for (int callback : expected) {
    if (kCallbacks[callback] == &constraint::Update)
      expected_lines += static_cast<std::size_t>(std::max(m.iterations, 0)) * m.constraints.size();
    else if (kCallbacks[callback] == &Verlet::Update)
      expected_ovals += m.particles.size();
    else
      expected_calls.push_back(callback);
  }

  calls_.clear();
  lines_ = ovals_ = 0;
  walking_ = world;
  if (init)
    m.world->Init();
  else
    m.world->Update();

  std::ostringstream out;
  out << (init ? "Init" : "Update") << " of world " << world << " ran " << expected.size()
      << " callbacks";
  if (fault_.empty() && calls_ != expected_calls)
    fault_ = out.str() + ": the test callbacks did not run in list order";
  if (fault_.empty() && (lines_ != expected_lines || ovals_ != expected_ovals)) {
    std::ostringstream drawn;
    drawn << ": drew " << lines_ << " lines and " << ovals_ << " discs, expected " << expected_lines
          << " and " << expected_ovals;
    fault_ = out.str() + drawn.str();
  }
  return out.str();
}

// ---- Members ----

// The add that fills the last slot grows the storage by 100 slots.
template <class T>
void WorldDriver::ModelAddMember(Members<T>& members, T* object) {
  members.list.push_back(object);
  if (static_cast<std::int32_t>(members.array.size()) + 1 == members.capacity)
    members.capacity += verlet2d::Array::kGrowth;
  members.array.push_back(object);
}

// The last element moves into the freed slot; the list keeps its order.
template <class T>
void WorldDriver::ModelRemoveMember(Members<T>& members, T* object) {
  members.list.erase(std::find(members.list.begin(), members.list.end(), object));
  auto slot = std::find(members.array.begin(), members.array.end(), object);
  *slot = members.array.back();
  members.array.pop_back();
}

Ref<Vect> WorldDriver::SomeVector(Choices& choices) {
  if (!vectors_.empty() && choices.Below(4) == 0)
    return vectors_[choices.Below(static_cast<std::uint32_t>(vectors_.size()))];
  const float x = choices.Float();
  const float y = choices.Float();
  vectors_.push_back(verlet2d::MakeVect(x, y));
  return vectors_.back();
}

// ---- Operations ----

// Removes one of the members still in their world, each at most once.
template <class T>
std::string WorldDriver::RemoveOne(const char* what, std::vector<Made<T>>& made,
                                   Members<T> WorldModel::*members, Choices& choices) {
  std::vector<std::size_t> live;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!made[i].removed)
      live.push_back(i);
  }
  if (live.empty())
    return std::string("remove ") + what + ": none left";
  const std::size_t i = live[choices.Below(static_cast<std::uint32_t>(live.size()))];
  Made<T>& m = made[i];
  m.object->remove();
  ModelRemoveMember(worlds_[m.world].*members, m.object.get());
  m.removed = true;
  m.index_at_removal = m.object->index;
  return std::string("remove ") + what + " " + std::to_string(i) + " from slot " +
         std::to_string(m.index_at_removal);
}

std::string WorldDriver::Apply(Op op, Choices& choices) {
  std::ostringstream out;
  // Any particle or constraint ever made: the methods work on removed ones too.
  const auto some = [&](const auto& made) {
    using Object = decltype(made.front().object);
    return made.empty() ? Object()
                        : made[choices.Below(static_cast<std::uint32_t>(made.size()))].object;
  };

  switch (op) {
    case Op::kCreateParticle: {
      const int w = SomeWorld(choices);
      const auto pos = SomeVector(choices);
      const auto vel = choices.Below(8) == 0 ? pos : SomeVector(choices);
      const float mass = choices.Float();
      const std::uint8_t active = Flag(choices);
      const std::uint8_t ghost = Flag(choices);
      auto p = Verlet::Create(worlds_[w].world, pos, vel, mass, active, ghost);
      ModelAddMember(worlds_[w].particles, p.get());
      particles_.push_back({p, w});
      out << "create particle " << particles_.size() - 1 << " in world " << w << " at (" << pos->x
          << ", " << pos->y << ") moving (" << vel->x << ", " << vel->y << "), mass " << mass
          << ", active " << int{active};
      break;
    }
    case Op::kRemoveParticle:
      return RemoveOne("particle", particles_, &WorldModel::particles, choices);
    case Op::kCreateConstraint: {
      const auto v1 = some(particles_);
      const auto v2 = some(particles_);
      if (!v1)
        return "create constraint: no particle";
      if (static_cast<float>(v1->mass + v2->mass) == 0.0f)
        return "create constraint: skipped, the masses add up to 0";
      const int w = SomeWorld(choices);
      const float elasticity = NonZeroElasticity(choices.Float());
      const float break_point = choices.Float();
      const float length = choices.Below(2) ? -1.0f : choices.Float();
      auto c = constraint::Create(worlds_[w].world, v1, v2, elasticity, break_point, length);
      ModelAddMember(worlds_[w].constraints, c.get());
      constraints_.push_back({c, w});
      out << "create constraint " << constraints_.size() - 1 << " in world " << w << ", elasticity "
          << elasticity << ", break point " << break_point << ", length " << length;
      break;
    }
    case Op::kRemoveConstraint:
      return RemoveOne("constraint", constraints_, &WorldModel::constraints, choices);
    case Op::kMove:
    case Op::kPosition: {
      const auto p = some(particles_);
      if (!p)
        return "move: no particle";
      const float x = choices.Float();
      const float y = choices.Float();
      if (op == Op::kMove)
        p->Move(x, y);
      else
        p->Position(x, y);
      out << (op == Op::kMove ? "move by (" : "position at (") << x << ", " << y << ")";
      break;
    }
    case Op::kSetVelocity: {
      const auto p = some(particles_);
      if (!p)
        return "set velocity: no particle";
      const auto v = SomeVector(choices);
      p->SetVelocity(v);
      out << "set velocity (" << v->x << ", " << v->y << ")";
      break;
    }
    case Op::kGetVelocity: {
      const auto p = some(particles_);
      if (!p)
        return "get velocity: no particle";
      const auto v = p->GetVelocity();
      if (v == p->vel || v == p->accvel)
        fault_ = "GetVelocity returned one of the particle's own vectors";
      out << "get velocity";
      break;
    }
    case Op::kSetElasticity:
    case Op::kSetLength: {
      const auto c = some(constraints_);
      if (!c)
        return "set constraint value: no constraint";
      const float value = choices.Float();
      if (op == Op::kSetElasticity)
        c->SetElasticity(NonZeroElasticity(value));
      else
        c->SetLength(value);
      out << (op == Op::kSetElasticity ? "set elasticity " : "set length ") << value;
      break;
    }
    case Op::kSetIterations: {
      const int w = SomeWorld(choices);
      worlds_[w].iterations = PassCount(choices);
      worlds_[w].world->CONSTRAINT_ITERATIONS = worlds_[w].iterations;
      out << "world " << w << " passes " << worlds_[w].iterations;
      break;
    }
    case Op::kAddProperty:
    case Op::kRemoveProperty:
    case Op::kAddPropertyInit:
    case Op::kRemovePropertyInit: {
      const int w = SomeWorld(choices);
      const int callback = static_cast<int>(choices.Below(kCallbackCount));
      PhysicsWorld& world = *worlds_[w].world;
      const auto f = kCallbacks[callback];
      const bool init = op == Op::kAddPropertyInit || op == Op::kRemovePropertyInit;
      if (op == Op::kAddProperty || op == Op::kAddPropertyInit) {
        init ? world.AddPropertyInit(f) : world.AddProperty(f);
        ModelAdd(w, init, callback);
        out << "register ";
      } else {
        init ? world.RemovePropertyInit(f) : world.RemoveProperty(f);
        ModelRemove(w, init, callback);
        out << "unregister ";
      }
      out << kCallbackNames[callback] << (init ? " for init" : " per step") << " in world " << w;
      break;
    }
    case Op::kAppendForeign: {
      const int w = SomeWorld(choices);
      const bool init = choices.Below(2) == 0;
      Ref<platform::Object> foreign;
      if (choices.Below(2) == 0)
        foreign = verlet2d::MakeVect(0, 0);
      (init ? worlds_[w].world->PropertiesInit : worlds_[w].world->Properties)->Append(foreign);
      (init ? worlds_[w].inits : worlds_[w].properties).push_back({kForeign});
      out << "append " << (foreign ? "a vector" : "the null object") << " to "
          << (init ? "PropertiesInit" : "Properties") << " of world " << w;
      break;
    }
    case Op::kInit:
    case Op::kStep:
      out << Walk(SomeWorld(choices), op == Op::kInit);
      break;
    case Op::kCount:
      break;
  }

  // Entries taken out during a walk leave the list once the walk is over.
  for (auto& m : worlds_) {
    for (auto* list : {&m.properties, &m.inits})
      std::erase_if(*list, [](const Entry& e) { return !e.live; });
  }
  return out.str();
}

// ---- Checks ----

template <class T>
std::string WorldDriver::CheckMembers(const char* what, int w, const Members<T>& model,
                                      const verlet2d::ObjectList& list,
                                      const verlet2d::Array& array) const {
  if (list.Count() != model.list.size())
    return Describe(what, w,
                    "the list holds " + std::to_string(list.Count()) + ", expected " +
                        std::to_string(model.list.size()));
  if (array.last != static_cast<std::int32_t>(model.array.size()))
    return Describe(what, w,
                    "last is " + std::to_string(array.last) + ", expected " +
                        std::to_string(model.array.size()));
  const std::int32_t length = array.a->Length();
  if (length != model.capacity)
    return Describe(what, w,
                    "the array has " + std::to_string(length) + " slots, expected " +
                        std::to_string(model.capacity));
  if (length < array.last + 1)
    return Describe(what, w, "no free slot after the elements in use");

  // The list in creation order, each member at the slot its index names.
  std::string fault;
  std::size_t k = 0;
  const_cast<verlet2d::ObjectList&>(list).ForEach([&](const Ref<platform::Object>& element) {
    if (!fault.empty())
      return;
    auto member = platform::Downcast<T>(element);
    if (member.get() != model.list[k])
      fault = "list entry " + std::to_string(k) + " is not the member expected there";
    else if (member->index < 0 || member->index >= array.last ||
             array.Getbyindex(member->index) != element)
      fault = "list entry " + std::to_string(k) + " is not at the slot its index names (" +
              std::to_string(member->index) + ")";
    ++k;
  });
  if (!fault.empty())
    return Describe(what, w, fault);

  // Packed slots in the order that removals leave, then the null object to the end.
  for (std::int32_t slot = 0; slot < length; ++slot) {
    const auto& held = array.Getbyindex(slot);
    if (slot >= array.last) {
      if (held)
        return Describe(what, w, "slot " + std::to_string(slot) + " after last is not empty");
      continue;
    }
    auto member = platform::Downcast<T>(held);
    if (member.get() != model.array[slot])
      return Describe(what, w, "slot " + std::to_string(slot) + " holds the wrong member");
    if (member->index != slot)
      return Describe(what, w,
                      "the member of slot " + std::to_string(slot) + " has index " +
                          std::to_string(member->index));
    if (member->pworld.lock() != worlds_[w].world)
      return Describe(what, w,
                      "the member of slot " + std::to_string(slot) + " has lost its world");
  }
  return "";
}

std::string WorldDriver::CheckCallbackList(const char* what, int w, const std::vector<Entry>& model,
                                           const verlet2d::ObjectList& list,
                                           const Wrappers& wrappers) const {
  std::vector<int> expected;
  for (const auto& entry : model) expected.push_back(entry.registration);
  std::vector<int> actual;
  const_cast<verlet2d::ObjectList&>(list).ForEach([&](const Ref<platform::Object>& element) {
    auto found = wrappers.find(element.get());
    actual.push_back(found == wrappers.end() ? kForeign : found->second);
  });
  if (actual != expected) {
    std::ostringstream out;
    out << "holds registrations";
    for (int r : actual) out << ' ' << r;
    out << ", expected";
    for (int r : expected) out << ' ' << r;
    return Describe(what, w, out.str());
  }
  return "";
}

std::string WorldDriver::Check() const {
  if (!fault_.empty())
    return fault_;

  // One wrapper per registration, in the order of the registrations.
  if (verlet2d::FunctionPtrList->Count() != registrations_.size())
    return "FunctionPtrList holds " + std::to_string(verlet2d::FunctionPtrList->Count()) +
           " wrappers, expected " + std::to_string(registrations_.size());
  Wrappers wrappers;
  std::string fault;
  verlet2d::FunctionPtrList->ForEach([&](const Ref<platform::Object>& element) {
    auto wrapper = platform::Downcast<verlet2d::FunctionPtr>(element);
    const std::size_t k = wrappers.size();
    if (fault.empty() && (!wrapper || wrapper->func != kCallbacks[registrations_[k].callback]))
      fault = "FunctionPtrList entry " + std::to_string(k) + " is not a wrapper of " +
              kCallbackNames[registrations_[k].callback];
    wrappers.emplace(element.get(), static_cast<int>(k));
  });
  if (!fault.empty())
    return fault;

  if (verlet2d::WorldList->Count() != kWorlds)
    return "WorldList holds " + std::to_string(verlet2d::WorldList->Count()) + " worlds";

  for (int w = 0; w < kWorlds; ++w) {
    const WorldModel& m = worlds_[w];
    const PhysicsWorld& world = *m.world;
    for (const std::string& found :
         {CheckMembers("particles", w, m.particles, *world.VerletList, *world.VerletArray),
          CheckMembers("constraints", w, m.constraints, *world.ConstraintList,
                       *world.ConstraintArray),
          CheckCallbackList("Properties", w, m.properties, *world.Properties, wrappers),
          CheckCallbackList("PropertiesInit", w, m.inits, *world.PropertiesInit, wrappers)}) {
      if (!found.empty())
        return found;
    }
    if (world.CONSTRAINT_ITERATIONS != m.iterations)
      return Describe("CONSTRAINT_ITERATIONS", w, world.CONSTRAINT_ITERATIONS);
  }

  // A removed object keeps its index and its world.
  const auto check_removed = [&](const char* what, const auto& made) -> std::string {
    for (std::size_t i = 0; i < made.size(); ++i) {
      const auto& m = made[i];
      if (m.removed && (m.object->index != m.index_at_removal ||
                        m.object->pworld.lock() != worlds_[m.world].world))
        return std::string("removed ") + what + " " + std::to_string(i) +
               " lost its index or its world";
    }
    return "";
  };
  if (auto found = check_removed("particle", particles_); !found.empty())
    return found;
  return check_removed("constraint", constraints_);
}

}  // namespace reliability
