/* Preloaded into the game by the crash-consistency test. Once armed by
 * SIGUSR1 it lets PLAZORA_KILL_AFTER_WRITES more writes and syncs reach the
 * store's files (plazora.db and its companions), then kills the process
 * with SIGKILL right before the next one: a crash in the middle of whatever
 * the game was saving. Unarmed it changes nothing. Plain C, and built
 * without sanitizers, so that it can be preloaded into any build. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static volatile sig_atomic_t armed = 0;
static long writesLeft = -1;

static void Arm(int signal) {
    (void)signal;
    armed = 1;
}

__attribute__((constructor)) static void Install(void) {
    const char* count = getenv("PLAZORA_KILL_AFTER_WRITES");
    if (count == NULL) {
        return;
    }
    writesLeft = strtol(count, NULL, 10);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = Arm;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, NULL);
}

static int IsStoreFile(int fd) {
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) {
        return 0;
    }
    target[length] = '\0';
    return strstr(target, "/plazora.db") != NULL;
}

static void CountDown(int fd) {
    if (!armed || writesLeft < 0 || !IsStoreFile(fd)) {
        return;
    }
    if (writesLeft-- == 0) {
        raise(SIGKILL);
    }
}

/* The next definition of a function, the C library's. Through an object
 * pointer: ISO C has no conversion from void * to a function pointer. */
#define NEXT(type, name)                            \
    static type next = NULL;                        \
    if (next == NULL) {                             \
        *(void**)(&next) = dlsym(RTLD_NEXT, #name); \
    }

typedef ssize_t (*WriteFunction)(int, const void*, size_t);
typedef ssize_t (*PwriteFunction)(int, const void*, size_t, off_t);
typedef ssize_t (*Pwrite64Function)(int, const void*, size_t, off64_t);
typedef int (*SyncFunction)(int);

ssize_t write(int fd, const void* buffer, size_t count) {
    NEXT(WriteFunction, write)
    CountDown(fd);
    return next(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    NEXT(PwriteFunction, pwrite)
    CountDown(fd);
    return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    NEXT(Pwrite64Function, pwrite64)
    CountDown(fd);
    return next(fd, buffer, count, offset);
}

int fsync(int fd) {
    NEXT(SyncFunction, fsync)
    CountDown(fd);
    return next(fd);
}

int fdatasync(int fd) {
    NEXT(SyncFunction, fdatasync)
    CountDown(fd);
    return next(fd);
}
