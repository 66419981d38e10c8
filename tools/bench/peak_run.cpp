// Runs one program and writes its own processor time and peak resident memory to a file, for the
// benchmarks. A child started straight from Python would start as a copy of the interpreter, whose pages
// (about 14 MiB) count in the child's peak even after it has loaded the program: started from this small
// program, a child's peak is its own.
//
// usage: peak_run RESULT_FILE PROGRAM [ARGUMENTS...]
// RESULT_FILE receives "exit user_seconds system_seconds peak_kib minor_page_faults".
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RESULT_FILE PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 2;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 2;
  }
  std::fprintf(out, "%d %ld.%06ld %ld.%06ld %ld %ld\n", code, static_cast<long>(usage.ru_utime.tv_sec),
               static_cast<long>(usage.ru_utime.tv_usec), static_cast<long>(usage.ru_stime.tv_sec),
               static_cast<long>(usage.ru_stime.tv_usec), usage.ru_maxrss, usage.ru_minflt);
  return std::fclose(out) == 0 ? code : 2;
}
