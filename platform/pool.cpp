#include "platform/pool.h"

#include <cstdlib>

namespace platform {
namespace {

// Large enough that a chunk's blocks far outnumber its boundaries; malloc maps it lazily, so a
// program with few objects touches little of it.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kCacheLine = 64;

}  // namespace

void Arena::Refill() {
  const std::size_t bytes = kChunkBytes / block_size_ * block_size_;
  void* chunk = std::aligned_alloc(kCacheLine, (bytes + kCacheLine - 1) / kCacheLine * kCacheLine);
  if (chunk == nullptr)
    throw std::bad_alloc();
  next_ = static_cast<std::byte*>(chunk);
  end_ = next_ + bytes;
}

}  // namespace platform
