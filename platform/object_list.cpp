#include "platform/object_list.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace platform {
namespace {

// Stands in a free slot of the index: the address of no object, the null object's included.
constexpr char kNoObjectByte = 0;
constexpr const void* kNoObject = &kNoObjectByte;
constexpr std::size_t kFirstSlots = 8;

}  // namespace

void ObjectList::Append(Ref<Object> object) {
  if (indexed())
    GrowIndexFor(chain_count_ + 1);  // first, as indexing the new entry must not fail
  entries_.push_back(Entry{std::move(object)});
  ++live_count_;
  if (indexed())
    IndexEntry(static_cast<Position>(entries_.size() - 1));
}

void ObjectList::Remove(const Object* object) {
  if (live_count_ == 0)
    return;
  if (!indexed())
    MakeIndex();
  const Position at = TakeFirst(object);
  if (at == kNone)
    return;
  Entry& entry = entries_[at];
  entry.removed = true;
  --live_count_;
  if (walks_ > 0) {
    // A walk may stand on this entry or be about to reach it: it keeps its object until then.
    has_removed_ = true;
    return;
  }
  // Let the object go only once the list is consistent: its release may use the list.
  const Ref<Object> released = std::move(entry.object);
  CloseUpIfSparse();
}

void ObjectList::PurgeRemoved() {
  // Letting an object go may run a destructor that uses this list again: the purge counts as a
  // walk, so that what such a destructor removes is only marked, and is let go in its turn.
  ++walks_;
  while (has_removed_) {
    has_removed_ = false;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      if (entries_[k].removed && entries_[k].object) {
        const Ref<Object> released = std::move(entries_[k].object);
      }
    }
  }
  --walks_;
  CloseUpIfSparse();
}

// The gaps hold no objects by now. Closing up moves the entries, which needs no memory, and
// so does indexing them afresh, in a table that held at least as many. Waiting for three gaps
// to each live entry keeps the moves and the new indexing to a third of the removals.
void ObjectList::CloseUpIfSparse() {
  if (walks_ > 0 || entries_.size() - live_count_ <= 3 * live_count_)
    return;
  std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
  if (indexed())
    Reindex();
}

ObjectList::Position ObjectList::TakeFirst(const void* object) {
  if (!indexed())
    return ScanForFirst(object);
  Chain* chain = FindChain(object);
  if (chain == nullptr)
    return kNone;
  const Position first = chain->first;
  if (first == chain->last) {
    FreeSlot(*chain);
    --chain_count_;
  } else {
    chain->first = entries_[first].next_same;
  }
  return first;
}

ObjectList::Position ObjectList::ScanForFirst(const void* object) const {
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    if (!entries_[k].removed && entries_[k].object.get() == object)
      return static_cast<Position>(k);
  }
  return kNone;
}

void ObjectList::MakeIndex() {
  try {
    GrowIndexFor(live_count_);
  } catch (const std::bad_alloc&) {
    return;  // Remove then scans for the entry: slower, but it needs no memory
  }
  Reindex();
}

void ObjectList::Reindex() {
  std::fill(chains_.begin(), chains_.end(), Chain{kNoObject, kNone, kNone});
  chain_count_ = 0;
  for (std::size_t k = 0; k < entries_.size(); ++k) {
    if (!entries_[k].removed)
      IndexEntry(static_cast<Position>(k));
  }
}

// Needs a free slot for a new chain, which GrowIndexFor made.
void ObjectList::IndexEntry(Position at) {
  entries_[at].next_same = kNone;
  const void* object = entries_[at].object.get();
  if (Chain* chain = FindChain(object)) {
    entries_[chain->last].next_same = at;
    chain->last = at;
    return;
  }
  PlaceChain(Chain{object, at, at});
  ++chain_count_;
}

void ObjectList::PlaceChain(const Chain& chain) {
  const std::size_t mask = chains_.size() - 1;
  std::size_t i = Home(chain.object);
  while (chains_[i].object != kNoObject) i = (i + 1) & mask;
  chains_[i] = chain;
}

// Objects of one page keep their order in the table, one slot for every 16 bytes, from a place
// that Fibonacci hashing of the page's address picks: the entries of objects made one after
// another, as a list's usually are, then fill slots one after another, and a walk of the list
// reads the table in order, while pages spread over the table whatever the distance between them.
std::size_t ObjectList::Home(const void* object) const {
  constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15u;
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
  const std::uint64_t page =
      ((address >> 12) * kGoldenRatio) >> (64 - std::countr_zero(chains_.size()));
  return static_cast<std::size_t>(page + (address >> 4 & 0xFF)) & (chains_.size() - 1);
}

ObjectList::Chain* ObjectList::FindChain(const void* object) {
  const std::size_t mask = chains_.size() - 1;
  for (std::size_t i = Home(object);; i = (i + 1) & mask) {
    if (chains_[i].object == object)
      return &chains_[i];
    if (chains_[i].object == kNoObject)
      return nullptr;
  }
}

// Keeps at least half of the slots free, so that linear probing looks at a few in expectation.
void ObjectList::GrowIndexFor(std::size_t chains) {
  if (2 * chains <= chains_.size())
    return;
  std::size_t slots = std::max(kFirstSlots, chains_.size());
  while (2 * chains > slots) slots *= 2;
  const std::vector<Chain> old =
      std::exchange(chains_, std::vector<Chain>(slots, Chain{kNoObject, kNone, kNone}));
  for (const Chain& chain : old) {
    if (chain.object != kNoObject)
      PlaceChain(chain);
  }
}

// Linear probing's deletion without tombstones: each later chain of the run whose home does not
// lie between the freed slot and itself moves back into the freed slot, which then moves on.
void ObjectList::FreeSlot(Chain& slot) {
  const std::size_t mask = chains_.size() - 1;
  std::size_t hole = static_cast<std::size_t>(&slot - chains_.data());
  for (std::size_t i = (hole + 1) & mask; chains_[i].object != kNoObject; i = (i + 1) & mask) {
    const std::size_t from_home = (i - Home(chains_[i].object)) & mask;
    if (from_home >= ((i - hole) & mask)) {
      chains_[hole] = chains_[i];
      hole = i;
    }
  }
  chains_[hole].object = kNoObject;
}

}  // namespace platform
