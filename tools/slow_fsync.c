/* A slow disk for the end-to-end tests, without FUSE: preloaded into kelpa
 * (LD_PRELOAD), it holds every fsync that starts while the file
 * KELPA_SLOW_FSYNC_FLAG exists, until the file is removed or at most
 * KELPA_SLOW_FSYNC_MS milliseconds. A test thus holds the disk for exactly
 * as long as its steps take, however loaded the machine; the file's name
 * with ".held" exists while an fsync is held. It acts only in the
 * process named "kelpa"; the web view's helpers inherit it and stay
 * untouched.
 *
 * kelpa itself has no test switch: nothing in the installed program or the
 * package can make it slow. This library is built beside the tests and never
 * installed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

extern char* program_invocation_short_name;

/* The next definition of `name`: the C library's. */
static int (*next_definition(const char* name))(int) {
  int (*function)(int) = NULL;
  void* symbol = dlsym(RTLD_NEXT, name);
  memcpy(&function, &symbol, sizeof function);
  return function;
}

static void hold_while_flagged(void) {
  const char* flag = getenv("KELPA_SLOW_FSYNC_FLAG");
  const char* ms_text = getenv("KELPA_SLOW_FSYNC_MS");
  if (flag == NULL || ms_text == NULL || strcmp(program_invocation_short_name, "kelpa") != 0) return;
  struct stat info;
  if (stat(flag, &info) != 0) return;
  const long ms = strtol(ms_text, NULL, 10);
  /* The flag's name with ".held" exists while an fsync is held, so that a
   * test can tell that the operation it started has reached the disk. */
  char held_marker[4096];
  snprintf(held_marker, sizeof held_marker, "%s.held", flag);
  const int marker = open(held_marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (marker >= 0) close(marker);
  const long step_ms = 10;
  for (long held = 0; held < ms && stat(flag, &info) == 0; held += step_ms) {
    struct timespec left = {0, step_ms * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
  unlink(held_marker);
}

int fsync(int fd) {
  static int (*real)(int) = NULL;
  if (real == NULL) real = next_definition("fsync");
  hold_while_flagged();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int) = NULL;
  if (real == NULL) real = next_definition("fdatasync");
  hold_while_flagged();
  return real(fd);
}
