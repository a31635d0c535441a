// Loaded into tvrhost with LD_PRELOAD by the test that shows each step is on disk before it is
// reported: notes, in order, each write to a journal (a file whose name ends in .journal) and
// each sync of one, once it has returned, with the size that standard output (a regular file in
// the test) had then. The notes go to the file that TVR_PROBE_LOG names, one a line: "write N"
// or "sync N".
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using SyncCall = int (*)(int);

template <class Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

bool isJournal(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    constexpr char kSuffix[] = ".journal";
    const std::size_t size = static_cast<std::size_t>(length);
    return size >= sizeof kSuffix - 1 &&
           std::strcmp(path + size - (sizeof kSuffix - 1), kSuffix) == 0;
}

void note(const char* what, int fd) {
    const char* log = std::getenv("TVR_PROBE_LOG");
    if (log == nullptr || !isJournal(fd)) return;
    struct stat output {};
    fstat(1, &output);
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%s %lld\n", what, static_cast<long long>(output.st_size));
    const int out = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) return;
    static const WriteCall write = next<WriteCall>("write");
    write(out, line, static_cast<std::size_t>(length));
    close(out);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const WriteCall call = next<WriteCall>("write");
    const ssize_t written = call(fd, data, size);
    note("write", fd);
    return written;
}

extern "C" int fsync(int fd) {
    static const SyncCall call = next<SyncCall>("fsync");
    const int result = call(fd);
    note("sync", fd);
    return result;
}

extern "C" int fdatasync(int fd) {
    static const SyncCall call = next<SyncCall>("fdatasync");
    const int result = call(fd);
    note("sync", fd);
    return result;
}
