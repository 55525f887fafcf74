// Pooled allocation for the engine's numerous small objects. Each class has an arena of its
// own, in which objects made one after another lie one after another, each with its reference
// counts beside it: a walk over them in the order they were made reads memory in order, with
// none of a heap block's overhead. A freed block goes on its arena's free list and is handed
// out again; an arena never gives memory back, as objects may outlive any world. Not for use
// from more than one thread, like the engine itself.
//
// Under AddressSanitizer every object is a plain allocation instead, so that a use after free
// is still caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/object.h"

namespace platform {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPlainAllocation = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPlainAllocation = true;
#else
inline constexpr bool kPlainAllocation = false;
#endif
#else
inline constexpr bool kPlainAllocation = false;
#endif

// Blocks that all arenas have handed out and taken back: objects that operator new never sees,
// for the tests that count what a piece of work allocates.
struct ArenaTally {
  std::int64_t taken = 0;
  std::int64_t given_back = 0;
};
inline ArenaTally arena_tally;

// Blocks of one size, cut in order from large chunks of memory that are never released.
class Arena {
 public:
  explicit constexpr Arena(std::size_t block_size) : block_size_(block_size) {}

  void* Take() {
    ++arena_tally.taken;
    if (free_ != nullptr)
      return std::exchange(free_, free_->next);
    if (next_ == end_)
      Refill();
    return std::exchange(next_, next_ + block_size_);
  }

  void GiveBack(void* block) noexcept {
    ++arena_tally.given_back;
    free_ = ::new (block) FreeBlock{free_};
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  // A new chunk for next_ .. end_; throws std::bad_alloc when there is no memory.
  void Refill();

  std::size_t block_size_;
  FreeBlock* free_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

// The arena of the blocks of type Block; trivially destructible, so that objects released
// during the program's exit still find it.
template <class Block>
constinit inline Arena arena_of{sizeof(Block)};

// Hands out single objects from their class's arena (std::allocate_shared asks for its control
// block, which holds the object); anything else comes from the plain allocator.
template <class T>
class PoolAllocator {
 public:
  using value_type = T;
  static_assert(sizeof(T) >= sizeof(void*) && alignof(T) <= alignof(std::max_align_t));

  PoolAllocator() = default;
  template <class U>
  explicit(false) PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (kPlainAllocation || n != 1)
      return std::allocator<T>().allocate(n);
    return static_cast<T*>(arena_of<T>.Take());
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (kPlainAllocation || n != 1)
      std::allocator<T>().deallocate(p, n);
    else
      arena_of<T>.GiveBack(p);
  }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// A new T, shared as std::make_shared's would be, with T's arena holding it.
template <class T>
Ref<T> MakePooled() {
  return std::allocate_shared<T>(PoolAllocator<T>());
}

}  // namespace platform
