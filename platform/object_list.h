// The ordered object list: a sequence of object references that keeps its order, with
// append at the end, removal of the first entry holding a given object, and walks over
// the live list (not a copy).
//
// A walk stays sound whatever the visited code does to the list: an entry removed during a
// walk is only marked, and taken out for good once no walk is running, so no walk ever stands
// on freed storage. Entries appended during a walk are reached by it, wherever it stands. A
// shared list stays alive until its walks are over, also when a visit drops the last
// reference to it.
//
// The entries stand in one array, in order. A removal leaves its entry there as a gap, which
// walks pass over, until the gaps outnumber the live entries three to one; then the array closes
// up, which costs each removal a constant share, as does indexing the entries afresh. An
// index from each object to its live entries finds the one that Remove takes in constant
// expected time. It is made at the first removal, so that lists that never lose an entry (the
// program-wide lists, a world being built) never pay for it; from then on it is kept up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"

namespace platform {

class ObjectList final : public Object, public std::enable_shared_from_this<ObjectList> {
 public:
  // Appends the object (the null object too) at the end. When memory runs out, the list stays
  // as it was.
  void Append(Ref<Object> object);

  // Takes out the first live entry that holds this very object; does nothing when there is
  // none, also for the null object when the list holds none. Throws nothing of its own.
  void Remove(const Object* object);
  void Remove(const Ref<Object>& object) { Remove(object.get()); }

  // Calls visit(entry) for every live entry in order, also for entries appended during the
  // walk. Exceptions from visit pass through; the list stays consistent.
  template <class Visit>
  void ForEach(Visit&& visit) {
    const Ref<ObjectList> alive = weak_from_this().lock();  // none for a list not shared
    WalkGuard guard(*this);
    // A visit may append, which can move the entries, so the walk goes by position and reads
    // each entry afresh; removal during a walk only marks entries, so positions stay.
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      if (entries_[k].removed)
        continue;
      Ref<Object> current = entries_[k].object;  // the visit may remove it from the list
      visit(current);
    }
  }

  // Number of live entries.
  std::size_t Count() const { return live_count_; }

 private:
  using Position = std::uint32_t;
  static constexpr Position kNone = UINT32_MAX;

  struct Entry {
    Ref<Object> object;  // let go at removal, or once the walks are over
    // The next live entry that holds the same object, while the index is kept.
    Position next_same = kNone;
    bool removed = false;
  };

  // The live entries that hold one object: the first and the last, linked through next_same.
  struct Chain {
    const void* object;  // kNoObject in a free slot
    Position first;
    Position last;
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
  // Closes up the gaps once they outnumber the live entries, outside walks.
  void CloseUpIfSparse();
  // The position of the entry that a removal of object takes, kNone when there is none; takes
  // it out of the index.
  Position TakeFirst(const void* object);
  Position ScanForFirst(const void* object) const;

  // The index: an open-addressing table of chains, one for each object that has live entries.
  bool indexed() const { return !chains_.empty(); }
  void MakeIndex();  // leaves the list unindexed when memory runs out
  void Reindex();    // after the entries moved; needs no memory
  void IndexEntry(Position at);
  std::size_t Home(const void* object) const;
  Chain* FindChain(const void* object);
  void PlaceChain(const Chain& chain);    // in a free slot, which must exist
  void GrowIndexFor(std::size_t chains);  // may throw std::bad_alloc, changing nothing
  void FreeSlot(Chain& slot);

  std::vector<Entry> entries_;
  std::size_t live_count_ = 0;
  std::vector<Chain> chains_;  // a power of two of slots, at most half of them in use; or none
  std::size_t chain_count_ = 0;
  int walks_ = 0;
  bool has_removed_ = false;  // a walk marked entries whose objects are still held
};

}  // namespace platform
