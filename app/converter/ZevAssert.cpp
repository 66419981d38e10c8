/*
 * Shows failed assertions and other reports as a Retry or Ignore prompt, and turns Retry into a
 * breakpoint when a debugger is attached. The handler formats its text through the general report
 * function and acts on the answer.
 */
#include "ZevAssert.h"
#include "ZevPrompt.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
// Whether a debugger is attached: the tracer of this process, as the kernel reports it.
bool debuggerAttached()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0)
      return std::atoi(line.c_str() + 10) != 0;
  return false;
}
} // namespace

bool assertGroupFilter(const char* group)
{
  return !group || !*group;
}

void assertHandler(const char* expression, const char* fileName, int line)
{
  // The debugger is looked for only after Retry, because an unhandled SIGTRAP would end the
  // process.
  if (xv_dbg_report("Assertion failed!", "Expression: \"%s\"\nFile: \"%s\"\nLine: %d", expression, fileName, line) &&
      debuggerAttached())
    std::raise(SIGTRAP);
}

bool xv_dbg_report(const char* caption, const char* format, ...)
{
  char buffer[8192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, 8191, format, args);
  va_end(args);
  return ZevPrompt::question(caption ? caption : "", buffer, ZevPrompt::kRetry | ZevPrompt::kIgnore,
                             ZevPrompt::kIgnore) == ZevPrompt::kRetry;
}
