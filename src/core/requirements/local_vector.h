// std::vector with an allocator of the library's own. Instances of a
// standard template over standard types alone (std::vector<std::string>)
// would take the standard library's default visibility and be exported
// from the shared library beside the entry points; an argument of our own
// type, hidden as the build declares every type of ours, makes each
// instance hidden too.
#ifndef INKMORPH_LOCAL_VECTOR_H
#define INKMORPH_LOCAL_VECTOR_H

#include <memory>
#include <vector>

template <class T>
struct LocalAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = LocalAllocator<U>;
  };
  LocalAllocator() noexcept = default;
  template <class U>
  LocalAllocator(const LocalAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
};

template <class T, class U>
bool operator==(const LocalAllocator<T>&, const LocalAllocator<U>&) noexcept { return true; }
template <class T, class U>
bool operator!=(const LocalAllocator<T>&, const LocalAllocator<U>&) noexcept { return false; }

template <class T>
using LocalVector = std::vector<T, LocalAllocator<T>>;

#endif
