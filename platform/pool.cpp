#include "platform/pool.h"

#include <cstdlib>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace platform {
namespace {

// An arena's first chunk is small, so that a program with few objects touches little memory.
// Later chunks are the size of a huge page, and ask for one: an arena that grows past its
// first chunk serves a world whose walks would touch more pages than the processor's address
// translation caches hold.
constexpr std::size_t kFirstChunkBytes = std::size_t{256} << 10;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void* NewChunk(std::size_t bytes) {
  void* chunk = std::aligned_alloc(bytes, bytes);
  if (chunk == nullptr)
    throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  if (bytes == kHugePageBytes)
    madvise(chunk, bytes, MADV_HUGEPAGE);  // only advice: the chunk works either way
#endif
  return chunk;
}

}  // namespace

void Arena::Refill() {
  const std::size_t bytes = end_ == nullptr ? kFirstChunkBytes : kHugePageBytes;
  next_ = static_cast<std::byte*>(NewChunk(bytes));
  end_ = next_ + bytes / block_size_ * block_size_;
}

}  // namespace platform
