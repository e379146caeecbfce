/* A slow disk for the end-to-end tests, without FUSE: preloaded into kelpa
 * (LD_PRELOAD), it holds every fsync for KELPA_SLOW_FSYNC_MS milliseconds
 * while the file KELPA_SLOW_FSYNC_FLAG exists. It acts only in the process
 * named "kelpa"; the web view's helpers inherit it and stay untouched.
 *
 * kelpa itself has no test switch: nothing in the installed program or the
 * package can make it slow. This library is built beside the tests and never
 * installed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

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
  struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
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
