#include "tests/reliability/world_driver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/function_ptr.h"
#include "engine/membership.h"
#include "engine/object_array.h"

namespace reliability {
namespace {

using verlet2d::constraint;
using verlet2d::PhysicsWorld;
using verlet2d::Vect;
using verlet2d::Verlet;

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

// A description of an operation, built only when the driver describes what it does.
class Trace {
 public:
  explicit Trace(bool on) {
    if (on)
      out_.emplace();
  }
  template <class T>
  Trace& operator<<(const T& value) {
    if (out_)
      *out_ << value;
    return *this;
  }
  std::string str() const { return out_ ? out_->str() : std::string(); }

 private:
  std::optional<std::ostringstream> out_;
};

// Compares the worlds themselves, not a reference to one, so costs no count of references.
bool SameWorld(const std::weak_ptr<PhysicsWorld>& member_world, const Ref<PhysicsWorld>& world) {
  return !member_world.owner_before(world) && !world.owner_before(member_world);
}

// Of moderate size: from such values, the step's arithmetic cannot leave float range before
// a drawn coordinate shows it on the way (tiny elasticities and masses would take it there in
// one visit).
bool Moderate(float v) {
  constexpr float kLarge = 1e12f;
  const float size = std::fabs(v);
  return size <= kLarge && (size == 0.0f || size >= 1.0f / kLarge);
}

// Refused by constraint::Create and SetElasticity: the relaxation divides by it.
bool RefusedElasticity(float e) {
  return std::fabs(e) < std::numeric_limits<float>::min();
}

std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

bool SameBits(const Vect& a, const Vect& b) {
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y);
}

// Whether now is no farther from to than from was; true where from is not finite. (The
// offset is taken in double, so the whole-number part of a tiny target's offset may round
// past it, but never away from it.)
bool Toward(float from, float to, float now) {
  return !std::isfinite(from) ||
         std::fabs(static_cast<double>(now) - to) <= std::fabs(static_cast<double>(from) - to);
}

// Runs a call that must refuse with exactly Refusal; anything else thrown passes through.
template <class Refusal, class Call>
bool Refuses(Call&& call) {
  try {
    call();
  } catch (const Refusal&) {
    return true;
  }
  return false;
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

WorldDriver::WorldDriver(bool describe, std::size_t draw_budget)
    : describe_(describe), draw_budget_(draw_budget) {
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
  current_ = nullptr;  // destructors that change the world do nothing from here on
  verlet2d::WorldList.reset();
  verlet2d::FunctionPtrList.reset();
}

// ---- Test callbacks ----

void WorldDriver::Called(int callback, const Ref<PhysicsWorld>& world) {
  calls_.push_back(callback);
  if (world != worlds_[walking_].world)
    Note(std::string(kCallbackNames[callback]) + " was called with another world");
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

// The first wrapper of the callback that still stands in the list goes; none, nothing.
void WorldDriver::ModelRemove(int world, bool init, int callback) {
  auto& list = init ? worlds_[world].inits : worlds_[world].properties;
  for (auto& entry : list) {
    if (entry.live && entry.registration != kForeign &&
        registrations_[entry.registration].callback == callback) {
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

// A walk whose lines and discs, with the look for NaN after it, would overdraw the budget is
// skipped before anything runs; its callbacks cannot change how many engine steps it holds.
std::string WorldDriver::Walk(int world, bool init) {
  WorldModel& m = worlds_[world];
  std::size_t relaxations = 0;
  std::size_t integrations = 0;
  for (const Entry& entry : init ? m.inits : m.properties) {
    if (!entry.live || entry.registration == kForeign)
      continue;
    const auto f = kCallbacks[registrations_[entry.registration].callback];
    relaxations += f == &constraint::Update;
    integrations += f == &Verlet::Update;
  }
  const std::size_t expected_lines =
      relaxations * static_cast<std::size_t>(std::max(m.iterations, 0)) * m.constraints.size();
  const std::size_t expected_ovals = integrations * m.particles.size();
  const std::size_t looked_at = m.wild ? 0 : m.particles.size() + m.constraints.size();
  const std::size_t cost = expected_lines + expected_ovals + looked_at;
  Trace out(describe_);
  out << (init ? "Init" : "Update") << " of world " << world;
  if (cost > draw_budget_)
    return out.str() + " skipped: over the budget";
  draw_budget_ -= cost;

  std::vector<int> expected_calls;
  const std::vector<int> expected = ModelWalk(world, init);
  for (int callback : expected) {
    const auto f = kCallbacks[callback];
    if (f != &constraint::Update && f != &Verlet::Update)
      expected_calls.push_back(callback);
  }

  calls_.clear();
  lines_ = ovals_ = 0;
  walking_ = world;
  walked_ = true;
  reshaped_ = false;
  if (init)
    m.world->Init();
  else
    m.world->Update();

  out << " ran " << expected.size() << " callbacks";
  if (calls_ != expected_calls)
    Note(out.str() + ": the test callbacks did not run in list order");
  if (!reshaped_ && (lines_ != expected_lines || ovals_ != expected_ovals)) {
    std::ostringstream drawn;
    drawn << ": drew " << lines_ << " lines and " << ovals_ << " discs, expected " << expected_lines
          << " and " << expected_ovals;
    Note(out.str() + drawn.str());
  }
  if (const std::string found = CheckFiniteAfterWalk(world); !found.empty())
    Note(out.str() + ": " + found);
  return out.str();
}

void WorldDriver::Join() {
  joined_ = true;
  if (worlds_[0].wild || worlds_[1].wild)
    worlds_[0].wild = worlds_[1].wild = true;
}

void WorldDriver::Note(const std::string& fault) {
  if (fault_.empty())
    fault_ = fault;
}

// ---- The watch on NaN ----

void WorldDriver::Feed(int world, std::initializer_list<float> values) {
  if (std::all_of(values.begin(), values.end(), Moderate))
    return;
  for (int w = 0; w < kWorlds; ++w) {
    if (w == world || joined_)
      worlds_[w].wild = true;
  }
}

void WorldDriver::Watch(std::initializer_list<float> values) {
  Feed(walking_, values);
}

void WorldDriver::Line(float x1, float y1, float x2, float y2) {
  ++lines_;
  Watch({x1, y1, x2, y2});
  ResetWhenDue();
  Act(true);
}

void WorldDriver::FillOval(float x, float y, float, float) {
  ++ovals_;
  Watch({x, y});
  ResetWhenDue();
  Act(false);
}

// No NaN in a world that is not wild; a huge value makes it wild from now on.
std::string WorldDriver::CheckFinite(int world, const Verlet& p) {
  if (worlds_[world].wild)
    return "";
  for (const Vect* v : {p.pos.get(), p.oldpos.get(), p.vel.get(), p.accvel.get()}) {
    if (std::isnan(v->x) || std::isnan(v->y))
      return Describe("NaN from moderate values", world, "a particle's vector is NaN");
  }
  for (const Vect* v : {p.pos.get(), p.oldpos.get(), p.vel.get(), p.accvel.get()})
    Feed(world, {v->x, v->y});
  return "";
}

// The particles that the walk moved: those of the world, and the ends of its constraints.
std::string WorldDriver::CheckFiniteAfterWalk(int world) {
  const WorldModel& m = worlds_[world];
  if (m.wild)
    return "";
  for (const Verlet* p : m.particles.array) {
    if (std::string found = CheckFinite(world, *p); !found.empty())
      return found;
  }
  for (const constraint* c : m.constraints.array) {
    for (const Verlet* p : {c->v1.get(), c->v2.get()}) {
      if (std::string found = CheckFinite(world, *p); !found.empty())
        return found;
    }
  }
  return "";
}

// ---- Members ----

// The add that fills the last slot grows the storage by 100 slots.
template <class T>
void WorldDriver::ModelAddMember(int world, Members<T>& members, T* object) {
  members.list.push_back(object);
  if (static_cast<std::int32_t>(members.array.size()) + 1 == members.capacity)
    members.capacity += verlet2d::Array::kGrowth;
  members.array.push_back(object);
  members.used = std::max(members.used, static_cast<std::int32_t>(members.array.size()));
  changed_slots_.push_back({world, std::is_same_v<T, constraint>, object->index});
}

// The last element moves into the freed slot; the list keeps its order.
template <class T>
void WorldDriver::ModelRemoveMember(int world, Members<T>& members, T* object) {
  members.list.erase(std::find(members.list.begin(), members.list.end(), object));
  auto slot = std::find(members.array.begin(), members.array.end(), object);
  const auto freed = static_cast<std::int32_t>(slot - members.array.begin());
  *slot = members.array.back();
  members.array.pop_back();
  const bool kind = std::is_same_v<T, constraint>;
  changed_slots_.push_back({world, kind, freed});
  changed_slots_.push_back({world, kind, static_cast<std::int32_t>(members.array.size())});
}

// A vector made afresh, or now and then one made before: shared across worlds, it couples them.
Ref<Vect> WorldDriver::SomeVector(int world, Choices& choices) {
  if (!vectors_.empty() && choices.Below(4) == 0) {
    const std::uint32_t k = choices.Below(static_cast<std::uint32_t>(vectors_.size()));
    if (vector_worlds_[k] != world)
      Join();
    return vectors_[k];
  }
  const float x = choices.Float();
  const float y = choices.Float();
  Feed(world, {x, y});
  vectors_.push_back(verlet2d::MakeVect(x, y));
  vector_worlds_.push_back(world);
  return vectors_.back();
}

// An array of no slots, which the draw target may put in a world, takes no member: the
// creation fails and leaves the world as it was.
std::string WorldDriver::RefusedForNoSlots(const std::string& done,
                                           const std::function<void()>& create) {
  if (!Refuses<std::out_of_range>(create))
    Note(done + ": an array of no slots took it");
  return done + ": refused, the array has no slots";
}

// ---- The draw target's actions ----

std::string WorldDriver::Arm(Choices& choices) {
  Armed armed;
  armed.at_line = choices.Below(2) == 0;
  armed.calls_left = choices.Below(16);
  armed.action = static_cast<DrawAction>(choices.Below(static_cast<int>(DrawAction::kCount)));
  armed.world = SomeWorld(choices);
  armed.pick = choices.Below(1u << 16);
  armed_ = armed;
  return "arm the draw target: action " + std::to_string(static_cast<int>(armed.action)) +
         " in world " + std::to_string(armed.world) + " after " + std::to_string(armed.calls_left) +
         (armed.at_line ? " lines" : " discs");
}

// The old array and list go only after the model has followed, so that the destructors they
// run see the world as it now is.
template <class T>
void WorldDriver::ReplaceMembers(int world, std::vector<Made<T>>& made,
                                 Members<T> WorldModel::*members,
                                 Ref<verlet2d::ObjectList> PhysicsWorld::*list,
                                 Ref<verlet2d::Array> PhysicsWorld::*array, std::int32_t slots,
                                 bool storage_only) {
  PhysicsWorld& w = *worlds_[world].world;
  const Ref<verlet2d::ObjectList> old_list =
      std::exchange(w.*list, std::make_shared<platform::ObjectList>());
  Ref<verlet2d::Array> old_array;
  Ref<platform::FixedObjectArray> old_storage;
  if (storage_only) {
    old_storage = std::exchange((w.*array)->a, std::make_shared<platform::FixedObjectArray>(slots));
    (w.*array)->last = 0;
  } else {
    old_array = std::exchange(w.*array, verlet2d::Array::Create(slots));
  }
  for (Made<T>& m : made) {
    if (m.world == world && !m.removed) {
      m.removed = true;
      m.index_at_removal = m.object->index;
    }
  }
  worlds_[world].*members = Members<T>{};
  (worlds_[world].*members).capacity = slots;
  for (Echo& echo : echoes_) {
    if (echo.world == world && std::is_same_v<T, Verlet>)
      echo.in_world = false;
  }
}

// At the chosen line or disc: the draw target is called from inside a walk of walking_'s
// constraints (a line) or particles (a disc).
void WorldDriver::Act(bool at_line) {
  if (!armed_ || armed_->at_line != at_line)
    return;
  if (armed_->calls_left > 0) {
    --armed_->calls_left;
    return;
  }
  const Armed armed = *armed_;
  armed_.reset();
  drawing_ = true;
  drawing_line_ = at_line;
  const int w = armed.world;
  static constexpr std::int32_t kSlots[] = {0, 1, 100};
  switch (armed.action) {
    case DrawAction::kRemoveParticle:
      if (!particles_.empty())
        RemoveMember("particle", particles_, &WorldModel::particles,
                     armed.pick % particles_.size());
      break;
    case DrawAction::kRemoveConstraint:
      if (!constraints_.empty())
        RemoveMember("constraint", constraints_, &WorldModel::constraints,
                     armed.pick % constraints_.size());
      break;
    case DrawAction::kCreateParticle:
      CreateParticle(w, verlet2d::MakeVect(armed.pick % 800, armed.pick % 600),
                     verlet2d::MakeVect(1.0f, 0.0f), 1.0f, 1, 0);
      break;
    case DrawAction::kCreateConstraint:
      if (!particles_.empty())
        CreateConstraint(w, particles_[armed.pick % particles_.size()].object,
                         particles_[armed.pick / 2 % particles_.size()].object, 2.0f, 0.0f, -1.0f);
      break;
    case DrawAction::kReplaceParticles:
      ReplaceMembers(w, particles_, &WorldModel::particles, &PhysicsWorld::VerletList,
                     &PhysicsWorld::VerletArray, kSlots[armed.pick % std::size(kSlots)],
                     (armed.pick >> 8) % 2 == 1);
      break;
    case DrawAction::kReplaceConstraints:
      ReplaceMembers(w, constraints_, &WorldModel::constraints, &PhysicsWorld::ConstraintList,
                     &PhysicsWorld::ConstraintArray, kSlots[armed.pick % std::size(kSlots)],
                     (armed.pick >> 8) % 2 == 1);
      break;
    case DrawAction::kReplaceOtherList: {
      // One of the other world's: the walk's own callbacks act on the lists of its world.
      const int other = 1 - walking_;
      const bool init = armed.pick % 2 == 0;
      PhysicsWorld& world = *worlds_[other].world;
      const auto old = std::exchange(init ? world.PropertiesInit : world.Properties,
                                     std::make_shared<platform::ObjectList>());
      (init ? worlds_[other].inits : worlds_[other].properties).clear();
      callbacks_changed_[other] = true;
      break;
    }
    case DrawAction::kCount:
      break;
  }
  drawing_ = false;
  reshaped_ = true;
}

// ---- Destructors that change the world ----

class WorldDriver::EchoParticle final : public Verlet {
 public:
  EchoParticle(int world, bool creates) : world_(world), creates_(creates) {}
  ~EchoParticle() override {
    if (current_)
      current_->Echoed(world_, creates_);
  }

 private:
  int world_;
  bool creates_;
};

class WorldDriver::EchoObject final : public platform::Object {
 public:
  EchoObject(int world, bool init) : world_(world), init_(init) {}
  ~EchoObject() override {
    if (current_)
      current_->EchoedInList(world_, init_);
  }

 private:
  int world_;
  bool init_;
};

// A particle that goes creates another in its world, or removes the first plain one there.
void WorldDriver::Echoed(int world, bool creates) {
  reshaped_ = true;
  if (creates) {
    CreateParticle(world, verlet2d::MakeVect(5.0f, 5.0f), verlet2d::MakeVect(0.0f, 1.0f), 1.0f, 1,
                   0);
    return;
  }
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    if (particles_[i].world == world && !particles_[i].removed) {
      RemoveMember("particle", particles_, &WorldModel::particles, i);
      return;
    }
  }
}

void WorldDriver::EchoedInList(int world, bool init) {
  PhysicsWorld& w = *worlds_[world].world;
  (init ? w.PropertiesInit : w.Properties)->Append(nullptr);
  (init ? worlds_[world].inits : worlds_[world].properties).push_back({kForeign});
  callbacks_changed_[world] = true;
}

// A particle that enters its world as Verlet::Create enters one, known to the driver only by
// a weak reference, so that its world's array and list hold the last references to it.
std::string WorldDriver::MakeEcho(Choices& choices) {
  const int w = SomeWorld(choices);
  const bool creates = choices.Below(2) == 0;
  if (worlds_[w].particles.size() >= kMaxMembers)
    return "echo particle: the world is full";
  auto p = std::make_shared<EchoParticle>(w, creates);
  p->pos = verlet2d::MakeVect(1.0f, 2.0f);
  p->vel = verlet2d::MakeVect(0.0f, 0.0f);
  p->oldpos = Vect::Subtract(p->pos, p->vel);
  p->accvel = verlet2d::MakeVect(0.0f, 0.0f);
  p->mass = 1.0f;
  p->active = 1;
  p->pworld = worlds_[w].world;
  PhysicsWorld& world = *worlds_[w].world;
  const auto enter = [&] {
    verlet2d::EnterWorld<Verlet>(p, *world.VerletArray, *world.VerletList);
  };
  if (worlds_[w].particles.capacity == 0)
    return RefusedForNoSlots("echo particle", enter);
  enter();
  ModelAddMember(w, worlds_[w].particles, static_cast<Verlet*>(p.get()));
  echoes_.push_back({p, w});
  return std::string("echo particle that ") + (creates ? "creates" : "removes") + " in world " +
         std::to_string(w);
}

// Removes an echo particle through a plain pointer: the removal drops the last references,
// and the destructor runs inside it.
std::string WorldDriver::DropEcho(Choices& choices) {
  std::vector<std::size_t> in;
  for (std::size_t i = 0; i < echoes_.size(); ++i) {
    if (echoes_[i].in_world)
      in.push_back(i);
  }
  if (in.empty())
    return "drop echo: none in a world";
  Echo& echo = echoes_[in[choices.Below(static_cast<std::uint32_t>(in.size()))]];
  echo.in_world = false;
  Verlet* p = echo.particle.lock().get();
  ModelRemoveMember(echo.world, worlds_[echo.world].particles, p);
  p->remove();
  if (!echo.particle.expired())
    Note("an echo particle outlived its removal");
  return "drop echo particle of world " + std::to_string(echo.world);
}

// Takes a foreign object out with the list's own Remove; the first entry holding it goes.
std::string WorldDriver::DropForeign(Choices& choices) {
  const int w = SomeWorld(choices);
  const bool init = choices.Below(2) == 0;
  auto& model = init ? worlds_[w].inits : worlds_[w].properties;
  std::vector<std::size_t> foreign;
  for (std::size_t k = 0; k < model.size(); ++k) {
    if (model[k].registration == kForeign)
      foreign.push_back(k);
  }
  if (foreign.empty())
    return "drop foreign: none";
  const platform::Object* object =
      model[foreign[choices.Below(static_cast<std::uint32_t>(foreign.size()))]].object;
  for (auto it = model.begin(); it != model.end(); ++it) {
    if (it->registration == kForeign && it->object == object) {
      model.erase(it);
      break;
    }
  }
  callbacks_changed_[w] = true;
  PhysicsWorld& world = *worlds_[w].world;
  (init ? world.PropertiesInit : world.Properties)->Remove(object);
  return std::string("drop a foreign object from ") + (init ? "PropertiesInit" : "Properties") +
         " of world " + std::to_string(w);
}

// A slot below last emptied, or given a vector: the step's walk refuses it, naming the slot.
std::string WorldDriver::Hole(Choices& choices) {
  const int w = SomeWorld(choices);
  const bool constraints = choices.Below(2) == 0;
  const bool null = choices.Below(2) == 0;
  WorldModel& m = worlds_[w];
  const std::size_t size = constraints ? m.constraints.size() : m.particles.size();
  if (size == 0)
    return "hole: no member";
  const auto slot = static_cast<std::int32_t>(choices.Below(static_cast<std::uint32_t>(size)));
  // Held: the draw target may replace the world's array, or its storage, during the step.
  const Ref<platform::FixedObjectArray> storage =
      (constraints ? m.world->ConstraintArray : m.world->VerletArray)->a;
  const Ref<platform::Object> kept = storage->Get(slot);
  storage->Set(slot, null ? nullptr : verlet2d::MakeVect(0.0f, 0.0f));
  walking_ = w;
  const bool visited = !constraints || m.iterations > 0;
  std::string message;
  try {
    constraints ? constraint::Update(m.world) : Verlet::Update(m.world);
  } catch (const std::logic_error& error) {
    message = error.what();
  }
  storage->Set(slot, kept);
  const std::string done = "hole at slot " + std::to_string(slot) + " of world " +
                           std::to_string(w) + (constraints ? "'s constraints" : "'s particles");
  if (visited && message.find("slot " + std::to_string(slot) + ",") == std::string::npos)
    Note(done + ": the step did not refuse it by its slot (" + message + ")");
  if (!visited && !message.empty())
    Note(done + ": a step of no passes refused it");
  return done;
}

// A reset of member's field to the null object, and its undoing.
template <class T, class F>
std::pair<std::function<void()>, std::function<void()>> ResetAndRestore(T* member,
                                                                        Ref<F> T::*field) {
  return {[=] { member->*field = nullptr; }, [=, kept = member->*field] { member->*field = kept; }};
}

// A field that a walk needs, reset to the null object before the walk or by the draw target at
// one of its lines or discs: the walk refuses the member at its next visit, naming the slot and
// the field, and goes on if it never visits the member again. A visit of a constraint looks its
// ends up again after its line; a particle is done with once its disc is drawn.
std::string WorldDriver::Unset(Choices& choices) {
  static constexpr Ref<Vect> Verlet::*kParticleFields[] = {&Verlet::pos, &Verlet::vel,
                                                           &Verlet::oldpos, &Verlet::accvel};
  static constexpr const char* kParticleFieldNames[] = {"pos", "vel", "oldpos", "accvel"};
  const int w = SomeWorld(choices);
  const bool constraints = choices.Below(2) == 0;
  WorldModel& m = worlds_[w];
  const std::size_t count = constraints ? m.constraints.size() : m.particles.size();
  const std::size_t passes = constraints ? static_cast<std::size_t>(std::max(m.iterations, 0)) : 1;
  const std::size_t visits = passes * count;
  if (count == 0 || visits > draw_budget_)
    return "unset: no member, or over the budget";
  draw_budget_ -= visits;
  const std::size_t slot = choices.Below(static_cast<std::uint32_t>(count));
  // Before the walk (-1), at one of its lines or discs, or at one that never comes.
  const auto at =
      static_cast<std::int64_t>(choices.Below(static_cast<std::uint32_t>(visits + 2))) - 1;
  const std::uint32_t field = choices.Below(constraints ? 2 : 4);
  const char* name = constraints ? (field == 0 ? "v1" : "v2") : kParticleFieldNames[field];
  const auto [reset, restore] =
      constraints ? ResetAndRestore(m.constraints.array[slot],
                                    field == 0 ? &constraint::v1 : &constraint::v2)
                  : ResetAndRestore(m.particles.array[slot], kParticleFields[field]);

  // The first visit of the slot from the reset on.
  const std::size_t from = at < 0 ? 0 : static_cast<std::size_t>(at) + (constraints ? 0 : 1);
  const std::size_t meets = from + (slot + count - from % count) % count;
  std::string expected;
  if (meets < visits) {
    expected = std::string(constraints ? "constraint::Update" : "Verlet::Update") + ": slot " +
               std::to_string(slot) + " holds a " + (constraints ? "constraint" : "particle") +
               " whose " + name + " is the null object";
  }

  const std::optional<Armed> armed = std::exchange(armed_, std::nullopt);  // no other action
  walking_ = w;
  if (at < 0)
    reset();
  else
    pending_reset_ = PendingReset{static_cast<std::uint32_t>(at), reset};
  std::string message;
  try {
    constraints ? constraint::Update(m.world) : Verlet::Update(m.world);
  } catch (const std::logic_error& error) {
    message = error.what();
  }
  pending_reset_.reset();
  restore();
  armed_ = armed;
  const std::string done = "unset " + std::string(name) + " of slot " + std::to_string(slot) +
                           " in world " + std::to_string(w) + " at " + std::to_string(at);
  if (message != expected)
    Note(done + ": expected \"" + expected + "\", the walk gave \"" + message + "\"");
  return done;
}

void WorldDriver::ResetWhenDue() {
  if (!pending_reset_ || pending_reset_->calls_left-- > 0)
    return;
  const std::function<void()> reset = std::move(pending_reset_->reset);
  pending_reset_.reset();
  reset();
}

// ---- Operations ----

// Removes one of the members still in their world; now and then one out of its world already.
template <class T>
std::string WorldDriver::RemoveOne(const char* what, std::vector<Made<T>>& made,
                                   Members<T> WorldModel::*members, Choices& choices) {
  std::vector<std::size_t> live;
  std::vector<std::size_t> gone;
  for (std::size_t i = 0; i < made.size(); ++i) (made[i].removed ? gone : live).push_back(i);
  std::vector<std::size_t>& from = !gone.empty() && choices.Below(8) == 0 ? gone : live;
  if (from.empty())
    return std::string("remove ") + what + ": none left";
  return RemoveMember(what, made, members,
                      from[choices.Below(static_cast<std::uint32_t>(from.size()))]);
}

template <class T>
std::string WorldDriver::RemoveMember(const char* what, std::vector<Made<T>>& made,
                                      Members<T> WorldModel::*members, std::size_t i) {
  Made<T>& m = made[i];
  const std::string done = std::string("remove ") + what + " " + std::to_string(i);
  const bool walked =
      drawing_ && drawing_line_ == std::is_same_v<T, constraint> && m.world == walking_;
  if (m.removed || walked) {
    if (!Refuses<std::logic_error>([&] { m.object->remove(); }))
      Note(done + " was accepted, " + (walked ? "while its kind was walked" : "a second time"));
    return done + ": refused";
  }
  m.object->remove();
  ModelRemoveMember(m.world, worlds_[m.world].*members, m.object.get());
  m.removed = true;
  m.index_at_removal = m.object->index;
  return done + " from slot " + std::to_string(m.index_at_removal);
}

std::string WorldDriver::CreateParticle(int world, const Ref<Vect>& pos, const Ref<Vect>& vel,
                                        float mass, std::uint8_t active, std::uint8_t ghost) {
  Trace out(describe_);
  out << "create particle " << particles_.size() << " in world " << world << " at (" << pos->x
      << ", " << pos->y << ") moving (" << vel->x << ", " << vel->y << "), mass " << mass
      << ", active " << int{active};
  if (worlds_[world].particles.size() >= kMaxMembers)
    return out.str() + ": skipped, the world is full";
  const auto create = [&] {
    return Verlet::Create(worlds_[world].world, pos, vel, mass, active, ghost);
  };
  if (worlds_[world].particles.capacity == 0)
    return RefusedForNoSlots(out.str(), create);
  auto p = create();
  ModelAddMember(world, worlds_[world].particles, p.get());
  particles_.push_back({p, world});
  Feed(world, {pos->x, pos->y, vel->x, vel->y, mass});
  Note(CheckFinite(world, *p));
  return out.str();
}

std::string WorldDriver::CreateConstraint(int world, const Ref<Verlet>& v1, const Ref<Verlet>& v2,
                                          float elasticity, float break_point, float length) {
  Trace out(describe_);
  out << "create constraint " << constraints_.size() << " in world " << world << ", elasticity "
      << elasticity << ", break point " << break_point << ", length " << length;
  if (worlds_[world].constraints.size() >= kMaxMembers)
    return out.str() + ": skipped, the world is full";
  const auto create = [&] {
    return constraint::Create(worlds_[world].world, v1, v2, elasticity, break_point, length);
  };
  if (RefusedElasticity(elasticity) || v1->mass + v2->mass == 0.0f) {
    if (!Refuses<std::invalid_argument>(create))
      Note(out.str() + ": accepted");
    return out.str() + ": refused";
  }
  if (worlds_[world].constraints.capacity == 0)
    return RefusedForNoSlots(out.str(), create);
  auto c = create();
  ModelAddMember(world, worlds_[world].constraints, c.get());
  constraints_.push_back({c, world});
  for (const Verlet* end : {v1.get(), v2.get()}) {
    if (end->pworld.lock() != worlds_[world].world)
      Join();
  }
  // NaN asks for the rest length itself, as 1 does.
  Feed(world, {std::isnan(elasticity) ? 1.0f : elasticity, c->OriginalLength});
  return out.str();
}

// A row of particles, each tied to the one before, with no further input per member.
std::string WorldDriver::Fill(Choices& choices) {
  const int w = SomeWorld(choices);
  const int count = 1 + static_cast<int>(choices.Below(8));
  Ref<Verlet> before;
  for (int k = 0; k < count && worlds_[w].particles.size() < kMaxMembers; ++k) {
    const auto pos = verlet2d::MakeVect(10.0f * k, 10.0f * w);
    const auto vel = verlet2d::MakeVect(0.0f, static_cast<float>(k % 3) - 1.0f);
    const std::size_t made = particles_.size();
    CreateParticle(w, pos, vel, 1.0f, 1, 0);
    if (particles_.size() == made)  // refused by an array of no slots
      break;
    const Ref<Verlet> p = particles_.back().object;
    if (before)
      CreateConstraint(w, before, p, 20.0f, 0.0f, -1.0f);
    before = p;
  }
  return "fill world " + std::to_string(w) + " with " + std::to_string(count) + " particles";
}

// One of the calls that must refuse the null object, and leave everything as it was.
std::string WorldDriver::PassNull(Choices& choices) {
  const int w = SomeWorld(choices);
  const Ref<PhysicsWorld>& world = worlds_[w].world;
  Ref<Verlet> p;
  if (!particles_.empty())
    p = particles_[choices.Below(static_cast<std::uint32_t>(particles_.size()))].object;
  const auto v = verlet2d::MakeVect(1.0f, 2.0f);
  const std::pair<const char*, std::function<void()>> kCalls[] = {
      {"Verlet::Create without a world", [&] { Verlet::Create(nullptr, v, v, 1.0f, 1, 0); }},
      {"Verlet::Create without a position", [&] { Verlet::Create(world, nullptr, v, 1.0f, 1, 0); }},
      {"Verlet::Create without a velocity", [&] { Verlet::Create(world, v, nullptr, 1.0f, 1, 0); }},
      {"constraint::Create without a world",
       [&] { constraint::Create(nullptr, p, p, 1.0f, 0.0f, -1.0f); }},
      {"constraint::Create without a first particle",
       [&] { constraint::Create(world, nullptr, p, 1.0f, 0.0f, -1.0f); }},
      {"constraint::Create without a second particle",
       [&] { constraint::Create(world, p, nullptr, 1.0f, 0.0f, -1.0f); }},
      {"AddProperty without a callback", [&] { world->AddProperty(nullptr); }},
      {"AddPropertyInit without a callback", [&] { world->AddPropertyInit(nullptr); }},
      {"SetVelocity without a vector", [&] { p->SetVelocity(nullptr); }},
  };
  const std::size_t calls = std::size(kCalls) - (p ? 0 : 1);
  const auto& [what, call] = kCalls[choices.Below(static_cast<std::uint32_t>(calls))];
  const Ref<Vect> accvel = p ? p->accvel : nullptr;
  if (!Refuses<std::invalid_argument>(call))
    Note(std::string(what) + " was accepted");
  else if (p && p->accvel != accvel)
    Note(std::string(what) + " was refused but replaced the velocity change");
  callbacks_changed_[w] = true;
  return std::string(what) + " in world " + std::to_string(w);
}

std::string WorldDriver::Apply(Op op, Choices& choices) {
  Trace out(describe_);
  // Any particle or constraint ever made: the methods work on removed ones too.
  const auto some = [&](const auto& made) {
    using Object = decltype(made.front().object);
    return made.empty() ? Object()
                        : made[choices.Below(static_cast<std::uint32_t>(made.size()))].object;
  };
  const auto world_of = [this](const auto& object) {
    return object->pworld.lock() == worlds_[0].world ? 0 : 1;
  };

  switch (op) {
    case Op::kCreateParticle: {
      const int w = SomeWorld(choices);
      const auto pos = SomeVector(w, choices);
      const auto vel = choices.Below(8) == 0 ? pos : SomeVector(w, choices);
      const float mass = choices.Float();
      const std::uint8_t active = Flag(choices);
      const std::uint8_t ghost = Flag(choices);
      return CreateParticle(w, pos, vel, mass, active, ghost);
    }
    case Op::kRemoveParticle:
      return RemoveOne("particle", particles_, &WorldModel::particles, choices);
    case Op::kCreateConstraint: {
      const auto v1 = some(particles_);
      const auto v2 = some(particles_);
      if (!v1)
        return "create constraint: no particle";
      const int w = SomeWorld(choices);
      const float elasticity = choices.Float();
      const float break_point = choices.Float();
      const float length = choices.Below(2) ? -1.0f : choices.Float();
      return CreateConstraint(w, v1, v2, elasticity, break_point, length);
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
      const int w = world_of(p);
      out << (op == Op::kMove ? "move by (" : "position at (") << x << ", " << y << ")";
      const Vect pos = *p->pos;
      const Vect oldpos = *p->oldpos;
      if (op == Op::kMove) {
        p->Move(x, y);
      } else if (!std::isfinite(x) || !std::isfinite(y)) {
        if (!Refuses<std::invalid_argument>([&] { p->Position(x, y); }))
          Note(out.str() + ": accepted");
        else if (!SameBits(*p->pos, pos) || !SameBits(*p->oldpos, oldpos))
          Note(out.str() + ": refused, but the particle moved");
        return out.str();
      } else {
        p->Position(x, y);
        if (!Toward(pos.x, x, p->pos->x) || !Toward(pos.y, y, p->pos->y))
          Note(out.str() + ": the particle moved away from the target");
      }
      Feed(w, {x, y});
      Note(CheckFinite(w, *p));
      break;
    }
    case Op::kSetVelocity: {
      const auto p = some(particles_);
      if (!p)
        return "set velocity: no particle";
      const int w = world_of(p);
      const auto v = SomeVector(w, choices);
      p->SetVelocity(v);
      Note(CheckFinite(w, *p));
      out << "set velocity (" << v->x << ", " << v->y << ")";
      break;
    }
    case Op::kGetVelocity: {
      const auto p = some(particles_);
      if (!p)
        return "get velocity: no particle";
      const auto v = p->GetVelocity();
      if (v == p->vel || v == p->accvel)
        Note("GetVelocity returned one of the particle's own vectors");
      out << "get velocity";
      break;
    }
    case Op::kSetMass: {
      const auto p = some(particles_);
      if (!p)
        return "set mass: no particle";
      p->mass = choices.Float();
      Feed(world_of(p), {p->mass});
      out << "set mass " << p->mass;
      break;
    }
    case Op::kSetElasticity:
    case Op::kSetLength: {
      const auto c = some(constraints_);
      if (!c)
        return "set constraint value: no constraint";
      const float value = choices.Float();
      const int w = world_of(c);
      out << (op == Op::kSetElasticity ? "set elasticity " : "set length ") << value;
      if (op == Op::kSetLength) {
        c->SetLength(value);
        Feed(w, {value});
      } else if (RefusedElasticity(value)) {
        const float before = c->elasticity;
        if (!Refuses<std::invalid_argument>([&] { c->SetElasticity(value); }))
          Note(out.str() + ": accepted");
        else if (Bits(c->elasticity) != Bits(before))
          Note(out.str() + ": refused, but the elasticity changed");
      } else {
        c->SetElasticity(value);
        Feed(w, {std::isnan(value) ? 1.0f : value});
      }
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
      callbacks_changed_[w] = true;
      out << kCallbackNames[callback] << (init ? " for init" : " per step") << " in world " << w;
      break;
    }
    case Op::kAppendForeign: {
      const int w = SomeWorld(choices);
      const bool init = choices.Below(2) == 0;
      Ref<platform::Object> foreign;
      switch (choices.Below(3)) {
        case 0:
          foreign = verlet2d::MakeVect(0, 0);
          break;
        case 1:
          foreign = std::make_shared<EchoObject>(w, init);
          break;
      }
      (init ? worlds_[w].world->PropertiesInit : worlds_[w].world->Properties)->Append(foreign);
      (init ? worlds_[w].inits : worlds_[w].properties).push_back({kForeign, foreign.get()});
      callbacks_changed_[w] = true;
      out << "append " << (foreign ? "an object" : "the null object") << " to "
          << (init ? "PropertiesInit" : "Properties") << " of world " << w;
      break;
    }
    case Op::kInit:
    case Op::kStep:
      out << Walk(SomeWorld(choices), op == Op::kInit);
      break;
    case Op::kFill:
      return Fill(choices);
    case Op::kNullArgument:
      return PassNull(choices);
    case Op::kArm:
      return Arm(choices);
    case Op::kEcho:
      return MakeEcho(choices);
    case Op::kDropEcho:
      return DropEcho(choices);
    case Op::kDropForeign:
      return DropForeign(choices);
    case Op::kHole:
      return choices.Below(2) == 0 ? Hole(choices) : Unset(choices);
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
std::string WorldDriver::CheckCounts(const char* what, int w, const Members<T>& model,
                                     const verlet2d::ObjectList& list,
                                     const verlet2d::Array& array) const {
  const std::int32_t length = array.a->Length();
  if (list.Count() == model.list.size() &&
      array.last == static_cast<std::int32_t>(model.array.size()) && length == model.capacity &&
      (length >= array.last + 1 || length == 0))  // one of no slots holds nothing
    return "";
  if (list.Count() != model.list.size())
    return Describe(what, w,
                    "the list holds " + std::to_string(list.Count()) + ", expected " +
                        std::to_string(model.list.size()));
  if (array.last != static_cast<std::int32_t>(model.array.size()))
    return Describe(what, w,
                    "last is " + std::to_string(array.last) + ", expected " +
                        std::to_string(model.array.size()));
  if (length != model.capacity)
    return Describe(what, w,
                    "the array has " + std::to_string(length) + " slots, expected " +
                        std::to_string(model.capacity));
  return Describe(what, w, "no free slot after the elements in use");
}

// Packed slots in the order that removals leave, then the null object to the end: what is
// wrong with a slot, or nullptr.
template <class T>
const char* WorldDriver::SlotFault(int w, const Members<T>& model, const verlet2d::Array& array,
                                   std::int32_t slot) const {
  if (slot >= array.a->Length())
    return nullptr;
  const platform::Object* held = array.Getbyindex(slot).get();
  if (slot >= array.last)
    return held ? "is not empty, after last" : nullptr;
  const T* member = model.array[slot];
  if (held != member)
    return "holds the wrong member";
  if (member->index != slot)
    return "holds a member whose index names another slot";
  if (!SameWorld(member->pworld, worlds_[w].world))
    return "holds a member that has lost its world";
  return nullptr;
}

template <class T>
std::string WorldDriver::CheckSlot(const char* what, int w, const Members<T>& model,
                                   const verlet2d::Array& array, std::int32_t slot) const {
  const char* fault = SlotFault(w, model, array, slot);
  return fault ? Describe(what, w, "slot " + std::to_string(slot) + " " + fault) : "";
}

template <class T>
std::string WorldDriver::CheckMembers(const char* what, int w, const Members<T>& model,
                                      const verlet2d::ObjectList& list,
                                      const verlet2d::Array& array) const {
  if (std::string found = CheckCounts(what, w, model, list, array); !found.empty())
    return found;

  // The list in creation order, each member at the slot its index names.
  std::string fault;
  std::size_t k = 0;
  const_cast<verlet2d::ObjectList&>(list).ForEach([&](const Ref<platform::Object>& element) {
    if (!fault.empty())
      return;
    const T* member = model.list[k];
    if (element.get() != member)
      fault = "list entry " + std::to_string(k) + " is not the member expected there";
    else if (member->index < 0 || member->index >= array.last ||
             array.Getbyindex(member->index) != element)
      fault = "list entry " + std::to_string(k) + " is not at the slot its index names (" +
              std::to_string(member->index) + ")";
    ++k;
  });
  if (!fault.empty())
    return Describe(what, w, fault);

  // Slots that never held a member are as the growth of the storage left them: empty.
  const std::int32_t slots = std::max(model.used, array.last + 1);
  for (std::int32_t slot = 0; slot < slots; ++slot) {
    if (SlotFault(w, model, array, slot))
      return CheckSlot(what, w, model, array, slot);
  }
  return "";
}

// Each entry the very object the model has there: the wrapper of its registration, or the
// foreign object (the null object too).
std::string WorldDriver::CheckCallbackList(const char* what, int w, const std::vector<Entry>& model,
                                           const verlet2d::ObjectList& list) const {
  std::string fault;
  std::size_t k = 0;
  const_cast<verlet2d::ObjectList&>(list).ForEach([&](const Ref<platform::Object>& element) {
    if (!fault.empty() || k++ >= model.size())
      return;
    const Entry& entry = model[k - 1];
    const bool foreign = entry.registration == kForeign;
    if (element.get() != (foreign ? entry.object : wrappers_[entry.registration]))
      fault = "entry " + std::to_string(k - 1) + " is not " +
              (foreign ? std::string("the foreign object expected")
                       : "the wrapper of registration " + std::to_string(entry.registration));
  });
  if (fault.empty() && k != model.size())
    fault = "holds " + std::to_string(k) + " entries, expected " + std::to_string(model.size());
  return fault.empty() ? "" : Describe(what, w, fault);
}

std::string WorldDriver::CheckCallbackLists(int w) const {
  const PhysicsWorld& world = *worlds_[w].world;
  if (std::string found =
          CheckCallbackList("Properties", w, worlds_[w].properties, *world.Properties);
      !found.empty())
    return found;
  return CheckCallbackList("PropertiesInit", w, worlds_[w].inits, *world.PropertiesInit);
}

// One wrapper per registration, in the order of the registrations. FunctionPtrList only grows,
// so the entries compared before need not be compared again.
std::string WorldDriver::CheckWrappers(std::size_t from) {
  if (verlet2d::FunctionPtrList->Count() != registrations_.size())
    return "FunctionPtrList holds " + std::to_string(verlet2d::FunctionPtrList->Count()) +
           " wrappers, expected " + std::to_string(registrations_.size());
  if (from == registrations_.size())
    return "";
  wrappers_.resize(from);
  std::string fault;
  std::size_t k = 0;
  verlet2d::FunctionPtrList->ForEach([&](const Ref<platform::Object>& element) {
    if (k++ < from || !fault.empty())
      return;
    auto wrapper = platform::Downcast<verlet2d::FunctionPtr>(element);
    const int r = static_cast<int>(k - 1);
    if (!wrapper || wrapper->func != kCallbacks[registrations_[r].callback])
      fault = "FunctionPtrList entry " + std::to_string(r) + " is not a wrapper of " +
              kCallbackNames[registrations_[r].callback];
    wrappers_.push_back(element.get());
  });
  return fault;
}

// A removed object keeps its index and its world.
std::string WorldDriver::CheckRemoved() const {
  const auto check = [&](const char* what, const auto& made) -> std::string {
    for (std::size_t i = 0; i < made.size(); ++i) {
      const auto& m = made[i];
      if (m.removed && (m.object->index != m.index_at_removal ||
                        !SameWorld(m.object->pworld, worlds_[m.world].world)))
        return std::string("removed ") + what + " " + std::to_string(i) +
               " lost its index or its world";
    }
    return "";
  };
  if (auto found = check("particle", particles_); !found.empty())
    return found;
  return check("constraint", constraints_);
}

std::string WorldDriver::Check() {
  changed_slots_.clear();
  walked_ = false;
  std::fill(std::begin(callbacks_changed_), std::end(callbacks_changed_), false);
  if (!fault_.empty())
    return fault_;
  if (std::string found = CheckWrappers(0); !found.empty())
    return found;
  if (verlet2d::WorldList->Count() != kWorlds)
    return "WorldList holds " + std::to_string(verlet2d::WorldList->Count()) + " worlds";

  for (int w = 0; w < kWorlds; ++w) {
    if (std::string found = CheckWorld(w); !found.empty())
      return found;
  }
  return CheckRemoved();
}

// Each member of the world's list at the slot its index names, the slots packed with the
// members the model expects, the callback lists and the pass count as the model has them.
std::string WorldDriver::CheckWorld(int w) const {
  const WorldModel& m = worlds_[w];
  const PhysicsWorld& world = *m.world;
  for (const std::string& found :
       {CheckMembers("particles", w, m.particles, *world.VerletList, *world.VerletArray),
        CheckMembers("constraints", w, m.constraints, *world.ConstraintList,
                     *world.ConstraintArray),
        CheckCallbackLists(w)}) {
    if (!found.empty())
      return found;
  }
  if (world.CONSTRAINT_ITERATIONS != m.iterations)
    return Describe("CONSTRAINT_ITERATIONS", w, world.CONSTRAINT_ITERATIONS);
  return "";
}

// A walk runs callbacks of its own world only; the members that the draw target adds or
// removes leave their slots as changed. What a step could do to the rest unasked is left to
// the check at the end of an input.
std::string WorldDriver::CheckChanged() {
  if (!fault_.empty())
    return fault_;
  std::string found = CheckSlots();
  for (int w = 0; w < kWorlds && found.empty(); ++w) {
    if (callbacks_changed_[w] || (walked_ && w == walking_))
      found = CheckCallbackLists(w);
    else if (worlds_[w].world->CONSTRAINT_ITERATIONS != worlds_[w].iterations)
      found = Describe("CONSTRAINT_ITERATIONS", w, worlds_[w].world->CONSTRAINT_ITERATIONS);
  }
  walked_ = false;
  changed_slots_.clear();
  std::fill(std::begin(callbacks_changed_), std::end(callbacks_changed_), false);
  return found;
}

// The counts of every world, and the slots that the last operation filled or emptied.
std::string WorldDriver::CheckSlots() {
  if (std::string found = CheckWrappers(wrappers_.size()); !found.empty())
    return found;
  for (int w = 0; w < kWorlds; ++w) {
    const WorldModel& m = worlds_[w];
    const PhysicsWorld& world = *m.world;
    for (const std::string& found :
         {CheckCounts("particles", w, m.particles, *world.VerletList, *world.VerletArray),
          CheckCounts("constraints", w, m.constraints, *world.ConstraintList,
                      *world.ConstraintArray)}) {
      if (!found.empty())
        return found;
    }
  }
  for (const ChangedSlot& changed : changed_slots_) {
    const WorldModel& m = worlds_[changed.world];
    const PhysicsWorld& world = *m.world;
    const std::string found =
        changed.constraints
            ? CheckSlot("constraints", changed.world, m.constraints, *world.ConstraintArray,
                        changed.slot)
            : CheckSlot("particles", changed.world, m.particles, *world.VerletArray, changed.slot);
    if (!found.empty())
      return found;
  }
  return "";
}

}  // namespace reliability
