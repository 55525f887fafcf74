// The ordered object list: a sequence of object references that keeps its order, with
// append at the end, removal of the first entry holding a given object, and walks over
// the live list (not a copy).
//
// A walk stays sound whatever the visited code does to the list: an entry removed during a
// walk is only marked, and taken out for good once no walk is running, so no walk ever stands
// on freed storage. Entries appended during a walk are reached by it, wherever it stands. A
// shared list stays alive until its walks are over, also when a visit drops the last
// reference to it.
#pragma once

#include <cstddef>
#include <list>
#include <memory>

#include "platform/object.h"

namespace platform {

class ObjectList final : public Object, public std::enable_shared_from_this<ObjectList> {
 public:
  // Appends the object (the null object too) at the end.
  void Append(Ref<Object> object);

  // Takes out the first live entry that holds this very object; does nothing when there is
  // none, also for the null object when the list holds none.
  void Remove(const Object* object);
  void Remove(const Ref<Object>& object) { Remove(object.get()); }

  // Calls visit(entry) for every live entry in order, also for entries appended during the
  // walk. Exceptions from visit pass through; the list stays consistent.
  template <class Visit>
  void ForEach(Visit&& visit) {
    const Ref<ObjectList> alive = weak_from_this().lock();  // none for a list not shared
    WalkGuard guard(*this);
    // Removal during a walk only marks entries, so the iterator stays valid across the visit,
    // and stepping on from it afterwards also reaches what the visit appended at the end.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->removed)
        continue;
      Ref<Object> current = it->object;  // the visit may remove it from the list
      visit(current);
    }
  }

  // Number of live entries.
  std::size_t Count() const { return live_count_; }

 private:
  struct Entry {
    Ref<Object> object;
    bool removed = false;
  };

  class WalkGuard {
   public:
    explicit WalkGuard(ObjectList& list) : list_(list) { ++list_.walks_; }
    ~WalkGuard() {
      if (--list_.walks_ == 0)
        list_.PurgeRemoved();
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

   private:
    ObjectList& list_;
  };

  void PurgeRemoved();

  std::list<Entry> entries_;
  std::size_t live_count_ = 0;
  int walks_ = 0;
  bool has_removed_ = false;
};

}  // namespace platform
