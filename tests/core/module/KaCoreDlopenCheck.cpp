// A program that does not link the libraries opens them at run time, as a plug-in host would: each must load
// (their thread-local data needs no room in the static TLS block) and the core must answer. Arguments: the
// libraries to open in turn, the core last.
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[])
{
  void* pCore = nullptr;
  for (int i = 1; i < argc; ++i)
  {
    pCore = ::dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
    if (!pCore)
    {
      std::printf("dlopen failed: %s\n", ::dlerror());
      return 1;
    }
  }
  using Version = void (*)(int*, int*, int*, int*);
  using Alloc = void* (*)(std::size_t);
  using Free = void (*)(void*);
  const auto version = reinterpret_cast<Version>(pCore ? ::dlsym(pCore, "karxGetAPIVersion") : nullptr);
  const auto alloc = reinterpret_cast<Alloc>(pCore ? ::dlsym(pCore, "karxAlloc") : nullptr);
  const auto release = reinterpret_cast<Free>(pCore ? ::dlsym(pCore, "karxFree") : nullptr);
  if (!version || !alloc || !release)
  {
    std::printf("karxGetAPIVersion, karxAlloc or karxFree not found\n");
    return 1;
  }
  int major = 0, minor = 0, build = 0, patch = 0;
  version(&major, &minor, &build, &patch);
  std::printf("core %d.%d.%d.%d\n", major, minor, build, patch);
  // The heap's per-thread caches are thread-local data of a library opened late: used here and on a new thread.
  bool allocated = true;
  auto churn = [&] {
    for (int i = 0; i < 1000; ++i)
    {
      void* p = alloc(16 + i % 200);
      allocated = allocated && p;
      release(p);
    }
  };
  churn();
  std::thread(churn).join();
  return major > 0 && allocated ? 0 : 1;
}
