#ifndef KA_ALLOC_H
#define KA_ALLOC_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KA_ALLOC_EXPORT __attribute__((visibility("default")))
#define KA_ALLOC_NOTHROW __attribute__((nothrow))
#else
#define KA_ALLOC_EXPORT
#define KA_ALLOC_NOTHROW
#endif

// Set where the address sanitizer is built in (gcc names it one way, clang before 16 only the other): the
// heap then hands every block to it, so that a use after free or a leak stays visible.
#if defined(__SANITIZE_ADDRESS__)
#define KA_ALLOC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KA_ALLOC_SANITIZED 1
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The process-wide heap. Blocks may be freed by another library than the one that took them.
KA_ALLOC_EXPORT void* karxAlloc(size_t nBytes);
// oldBytes is passed by every caller for the record; the heap does not need it.
KA_ALLOC_EXPORT void* karxRealloc(void* pBlock, size_t newBytes, size_t oldBytes);
// Never throws: the delete operators end in it without a frame of their own.
KA_ALLOC_EXPORT KA_ALLOC_NOTHROW void karxFree(void* pBlock);
KA_ALLOC_EXPORT int GetMemoryUsageInternalInfo(void);

#ifdef __cplusplus
}
#endif

#endif
