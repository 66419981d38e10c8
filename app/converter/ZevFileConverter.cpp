// The converter program: a window, or with arguments an unattended batch.
#include "CConvertor.h"
#include "KaAssert.h"
#include "KaStaticRxObject.h"
#include "ZevCommandLine.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace
{
// Whether the folder holds at least the given number of bytes in files, a DWG file counted as its DXF
// form, about four times its size (its own files only: a guess).
bool holdsAtLeast(const char* folder, std::uintmax_t bytes)
{
  std::error_code error;
  std::uintmax_t total = 0;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
  {
    std::error_code sizeError;
    if (!it->is_regular_file(sizeError))
      continue;
    const std::uintmax_t size = it->file_size(sizeError);
    if (sizeError)
      continue;
    std::string suffix = it->path().extension().string();
    for (char& ch : suffix)
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    total += suffix == ".dwg" ? 4 * size : size;
    if (total >= bytes)
      return true;
  }
  return false;
}

// A large drawing's objects are first touched page by page, most of a conversion's time. Where the
// system gives huge pages on request, the C library asks for them when told so at its start: a batch
// with a large input starts the program once more with that setting. Small inputs do not pay the start.
void preferHugePages(char* argv[])
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
  const char* given = std::getenv("GLIBC_TUNABLES");
  if (given && std::strstr(given, "glibc.malloc.hugetlb"))
    return; // chosen already, here or by the user
  const std::string tunables = given ? given : "";
  std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  std::getline(modeFile, mode);
  if (mode.find("[madvise]") == std::string::npos) // "always" gives them anyway, "never" not at all
    return;
  if (!holdsAtLeast(argv[1], std::uintmax_t(16) << 20))
    return;
  const std::string value = tunables.empty() ? "glibc.malloc.hugetlb=1" : tunables + ":glibc.malloc.hugetlb=1";
  if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
    return;
  ::execv("/proc/self/exe", argv);
  // Not started again: the conversion goes on as it is.
  if (given)
    ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
#else
  (void)argv;
#endif
}

// A conversion grows large arrays step by step and frees them: kept in the heap, their memory serves the
// next ones, where fresh mappings of the system would be touched page by page again (the trim and mmap
// settings also stop the heap from adjusting them on its own). The load's worker threads take few heap
// blocks (the small ones come from the pool): they share the one heap, where a heap of their own each held a
// huge page from its first block on (16 MB of a large DWG read's peak).
void keepLargeBlocksInTheHeap()
{
#if defined(__GLIBC__)
  ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

// The window lives in a module beside the program, so that a command line starts without loading Qt
// (most of the start of a small conversion).
int runWindow(int argc, char* argv[])
{
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path module = (error ? std::filesystem::path(argv[0]) : self).parent_path() / "ZevFileConverterWindow.so";
  void* pModule = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!pModule)
  {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "ZevFileConverter: the window cannot start: %s\n", reason ? reason : module.c_str());
    return 1;
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(::dlsym(pModule, "zevWindowMain"));
  if (!entry)
  {
    std::fprintf(stderr, "ZevFileConverter: %s has no window entry\n", module.c_str());
    return 1;
  }
  // Not unloaded: objects of the module may still be registered with the run-time at exit.
  return entry(argc, argv);
}

// A command line's outputs and logs are closed and its last words printed once the batch has run: what is
// left to do is taking down the core's classes and the program's objects, a twentieth of a small
// conversion, which the end of the process does at no cost. A sanitizer build still takes everything down,
// so that its leak check sees what a run leaves behind and its report sets the exit code.
#if defined(__has_feature)
#define ZEV_HAS_FEATURE(x) __has_feature(x)
#else
#define ZEV_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ZEV_HAS_FEATURE(address_sanitizer) || \
    ZEV_HAS_FEATURE(thread_sanitizer)
constexpr bool kTearDownAtExit = true;
#else
constexpr bool kTearDownAtExit = false;
#endif

[[noreturn, maybe_unused]] void endNow(int exitCode)
{
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

// Console text of the run-time and the core: nothing in this program offers a console for it, so it
// is dropped (the program's own messages go to the terminal through its prompts).
int writeConsoleFunc(const wchar_t*, va_list)
{
  return 0;
}
} // namespace

int main(int argc, char* argv[])
{
  if (argc == 2)
  {
    if (const std::string text = ZevCommandLine::informationFor(argv[1]); !text.empty())
    {
      std::fputs(text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  if (argc >= 2)
    preferHugePages(argv);
  keepLargeBlocksInTheHeap();
  kaExSetPrintConsoleInsideFunc(&writeConsoleFunc);
  CConvertor::installSignalHandlers();
  // A command line runs unattended at once: no window, no display, no event loop to wait on and no Qt
  // (its start was most of a small conversion's). The C library takes the user's locale, as it always has
  // for a command line.
  if (argc >= 2)
  {
    std::setlocale(LC_ALL, "");
    const ZevCommandLine commandLine(std::vector<std::string>(argv, argv + argc));
    KaStaticRxObject<CConvertor> convertor;
    convertor.init();
    const int exitCode = commandLine.run(convertor);
    // Under the loader's statistics the normal end stays: they are printed by it.
    if (!kTearDownAtExit && !std::getenv("LD_DEBUG"))
      endNow(exitCode);
    convertor.uninit();
    return exitCode;
  }
  return runWindow(argc, argv);
}
