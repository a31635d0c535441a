// Runs a program in a fresh process and prints its peak resident memory, in bytes, as the last
// line of its standard error ("peak BYTES"); the program's own output passes through. A child
// counts, as its own peak, whatever its parent held when it was forked, until it runs the program
// it is given: forked from this small launcher that is a few hundred KB, forked from the bench's
// script (tens of MB) it would hide every peak smaller than the script.
//
// usage: peak_of PROGRAM [ARGS...]   (exits with the program's status)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: peak_of PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("peak_of: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("peak_of: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("peak_of: wait");
        return 2;
    }
    std::fprintf(stderr, "peak %ld\n", usage.ru_maxrss * 1024L);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
