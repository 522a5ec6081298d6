/* Loaded into a program under test (LD_PRELOAD) to make memory run out: it
 * refuses every request for a block of 1 MiB or more (or of as many bytes
 * as REFUSE_ALLOCATIONS_FROM says), as a full machine would, and passes
 * smaller ones on to the C library. */
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>


/* Read at each request: getenv allocates nothing. */
static size_t Large(void) {
    const char* from = getenv("REFUSE_ALLOCATIONS_FROM");
    size_t bytes = 0;
    if (from == NULL) return (size_t)1 << 20;
    for (; *from >= '0' && *from <= '9'; ++from) bytes = bytes * 10 + (size_t)(*from - '0');
    return bytes;
}
#define LARGE Large()

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
    if (size >= LARGE) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count >= LARGE / size) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    if (size >= LARGE) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
    if (size >= LARGE) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
    void* got = memalign(alignment, size);
    if (got == NULL) return ENOMEM;
    *block = got;
    return 0;
}
