#include "app/heap_setup.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keep_freed_heap() {
#if defined(__GLIBC__)
    // Blocks below 32 MiB come from the heap rather than mappings of their own, and up to
    // 64 MiB of free heap stays with the process. Setting either turns off glibc's own
    // adjustment of both, so both are set.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
