/*
 * Keeps the process-wide hooks for assertions and console text in atomics, so one thread may
 * replace a hook while another reports.
 */
#include "KaAssert.h"

#include <atomic>
#include <cstdio>

namespace
{
void printAssertion(const char* expression, const char* fileName, int line)
{
  std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression ? expression : "", fileName ? fileName : "", line);
}

std::atomic<KaAssertFuncPtr> g_assertFunc{&printAssertion};
std::atomic<KaCheckAssertGroupFuncPtr> g_checkGroupFunc{nullptr};
std::atomic<KaPrintConsoleFuncPtr> g_consoleFunc{nullptr};
} // namespace

void kaSetAssertFunc(KaAssertFuncPtr pFunc)
{
  // Never stores null, so kaAssertFailed can call the hook without testing it.
  g_assertFunc = pFunc ? pFunc : &printAssertion;
}

void kaSetCheckAssertGroupFunc(KaCheckAssertGroupFuncPtr pFunc)
{
  g_checkGroupFunc = pFunc;
}

void kaExSetPrintConsoleInsideFunc(KaPrintConsoleFuncPtr pFunc)
{
  g_consoleFunc = pFunc;
}

void kaAssertFailed(const char* group, const char* expression, const char* fileName, int line)
{
  // Read once into a local, so the pointer tested is the one called even if the hook is replaced
  // meanwhile.
  const KaCheckAssertGroupFuncPtr pCheck = g_checkGroupFunc;
  if (pCheck && !pCheck(group))
    return;
  g_assertFunc.load()(expression, fileName, line);
}

int kaPrintConsole(const wchar_t* format, ...)
{
  const KaPrintConsoleFuncPtr pFunc = g_consoleFunc;
  if (!pFunc || !format)
    return 0;
  va_list args;
  va_start(args, format);
  const int printed = pFunc(format, args);
  va_end(args);
  return printed;
}
