/*
 * Keeps one callback for the whole process in an atomic pointer; installing another replaces it.
 */
#include "KaDbBlockChangeRecording.h"

#include <atomic>

namespace
{
std::atomic<KaDbBlockChangeFunc> g_func{nullptr};
}

void kadbSetBlockChangeRecording(KaDbBlockChangeFunc func)
{
  g_func.store(func);
}

KaDbBlockChangeFunc kadbBlockChangeRecording()
{
  return g_func.load();
}
