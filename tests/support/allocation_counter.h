// Counts heap allocations, those inside shared libraries too. It defines the program's allocator entries, so only one
// file of a program may include it.
#pragma once

#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARV_SANITIZER_OWNS_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARV_SANITIZER_OWNS_HEAP
#endif
#endif

namespace tarv::test {

// Volatile, because the compiler takes it that malloc changes no variable.
static thread_local volatile long threadAllocations = 0;

static void NoteAllocation() {
    threadAllocations = threadAllocations + 1;
}

// How often `work` calls malloc, calloc, realloc, aligned_alloc or any operator new on the calling thread. Capturing
// the log allocates: see TempPhone::DiscardLog.
template <typename Work>
long CountAllocations(Work&& work) {
    const long before = threadAllocations;
    work();
    return threadAllocations - before;
}

}  // namespace tarv::test

// NOLINTBEGIN(bugprone-reserved-identifier, misc-definitions-in-headers, readability-*)
extern "C" {
#ifdef TARV_SANITIZER_OWNS_HEAP

// The sanitizers call this for every block. ThreadSanitizer leaves out aligned_alloc, though not the aligned new.
void __sanitizer_malloc_hook(const volatile void*, size_t) {
    tarv::test::NoteAllocation();
}

#else

// The C++ runtime's operator new ends up in these as well.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) noexcept {
    tarv::test::NoteAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
    tarv::test::NoteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
    tarv::test::NoteAllocation();
    return __libc_realloc(block, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    tarv::test::NoteAllocation();
    return __libc_memalign(alignment, size);
}

#endif
}
// NOLINTEND(bugprone-reserved-identifier, misc-definitions-in-headers, readability-*)
