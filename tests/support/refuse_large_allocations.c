/* Loaded into a program under test (LD_PRELOAD) to make memory run out: it
 * refuses every request for a block of 1 MiB or more (or of as many bytes
 * as REFUSE_ALLOCATIONS_FROM says), as a full machine would, and passes
 * smaller ones on to the C library. With REFUSE_ALLOCATION_NUMBER=N it
 * refuses instead the Nth request alone, counted from the start of the
 * process, whatever its size: a sweep over N fails each allocation in turn. */
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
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

static size_t Number(void) {
    const char* number = getenv("REFUSE_ALLOCATION_NUMBER");
    size_t n = 0;
    if (number == NULL) return 0;
    for (; *number >= '0' && *number <= '9'; ++number) n = n * 10 + (size_t)(*number - '0');
    return n;
}

static size_t g_requests;

/* Whether this request is refused. A refusal by number makes the file that
 * REFUSE_ALLOCATION_SEEN names, so that a sweep knows when the program made
 * fewer requests than the number. */
static int Refused(size_t size) {
    const size_t refused = Number();
    if (refused == 0) return size >= LARGE;
    if (__atomic_add_fetch(&g_requests, 1, __ATOMIC_RELAXED) != refused) return 0;
    const char* seen = getenv("REFUSE_ALLOCATION_SEEN");
    if (seen != NULL) {
        const int fd = open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    return 1;
}

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
    if (Refused(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > ((size_t)-1) / size) {
        errno = ENOMEM;
        return NULL;
    }
    if (Refused(count * size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    if (Refused(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
    if (Refused(size)) {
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
