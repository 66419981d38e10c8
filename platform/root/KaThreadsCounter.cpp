/*
 * Holds the one shared counter, created on first use, starting at 1.
 */
#include "KaThreadsCounter.h"

ThreadsCounter& kaThreadsCounter()
{
  static ThreadsCounter counter;
  return counter;
}
