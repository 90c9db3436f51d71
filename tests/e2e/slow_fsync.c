// SPDX-License-Identifier: GPL-3.0-or-later
/* A disk that others keep busy, for a program run with LD_PRELOAD: every fsync and fdatasync
   of the program takes TARNWICK_SLOW_FSYNC_MS milliseconds (300 unless told) longer than the
   disk's own. What a station does on that disk, and whether anything that must keep time waits
   for it, then shows as it does on a real busy disk, without one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void Linger(void) {
  const char* told = getenv("TARNWICK_SLOW_FSYNC_MS");
  const long ms = told != NULL ? atol(told) : 300;
  struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

int fsync(int fd) {
  static int (*real)(int) = NULL;
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  Linger();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int) = NULL;
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  Linger();
  return real(fd);
}
