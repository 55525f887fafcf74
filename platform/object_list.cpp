#include "platform/object_list.h"

#include <utility>

namespace platform {

void ObjectList::Append(Ref<Object> object) {
  entries_.push_back(Entry{std::move(object)});
  ++live_count_;
}

void ObjectList::Remove(const Object* object) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->removed || it->object.get() != object)
      continue;
    --live_count_;
    if (walks_ == 0) {
      // Let the object go only once the list is consistent: its release may use the list.
      const Ref<Object> released = std::move(it->object);
      entries_.erase(it);
    } else {
      // A walk may stand on this entry or be about to reach it: mark it, erase it later.
      it->removed = true;
      has_removed_ = true;
    }
    return;
  }
}

void ObjectList::PurgeRemoved() {
  if (!has_removed_)
    return;
  // Dropping an entry's reference may run a destructor that touches this list again, so
  // take the marked entries out first and let them go afterwards.
  std::list<Entry> dropped;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto next = std::next(it);
    if (it->removed)
      dropped.splice(dropped.end(), entries_, it);
    it = next;
  }
  has_removed_ = false;
}

}  // namespace platform
