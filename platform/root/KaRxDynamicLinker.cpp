/*
 * Loads modules by bare name, starts them and ends them. A name is cut to its base, then looked
 * for among the loaded modules, then among the creators registered in the process, and last as a
 * shared object in the module folder. All state sits in one Linker behind a recursive mutex, which
 * stays held while initApp or uninitApp runs, so these may load or unload other modules on the
 * same thread.
 */
#include "KaRxDynamicLinker.h"
#include "KaError.h"

#include <dlfcn.h>
#include <limits.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct LoadedModule
{
  KaString name;
  KaRxModule* pModule = nullptr;
  void* hLibrary = nullptr;
};

struct Linker
{
  std::recursive_mutex mutex;
  KaString folder;
  bool folderSet = false;
  std::map<KaString, KaRxCreateModuleFunc> linked;
  std::vector<LoadedModule> loaded; // in load order
  KaString lastError;
};

Linker& linker()
{
  static Linker* p = new Linker; // outlives every static destructor that might unload
  return *p;
}

KaString programFolder()
{
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0)
    return KaString(L".");
  // readlink writes no terminating null, so the length comes from its result.
  std::string path(buf, static_cast<std::size_t>(n));
  // A program directly under the root, such as /prog, has its slash at 0 and gives an empty
  // folder; joined with "/" and a module name, that is still a path in the root.
  const auto slash = path.rfind('/');
  return KaString(slash == std::string::npos ? "." : path.substr(0, slash).c_str());
}

std::vector<LoadedModule>::iterator findLoaded(Linker& l, const KaString& base)
{
  for (auto it = l.loaded.begin(); it != l.loaded.end(); ++it)
    if (it->name == base)
      return it;
  return l.loaded.end();
}
} // namespace

KaString karxModuleBaseName(const KaString& name)
{
  const std::wstring& s = name.str();
  if (s.empty() || s.find(L'/') != std::wstring::npos || s.find(L'\\') != std::wstring::npos ||
      s.find(L"..") != std::wstring::npos || s.find(L'\0') != std::wstring::npos)
    return KaString();
  // Only the last suffix goes: XV_DbIO.dll gives XV_DbIO, while .so has its dot at 0 and gives an
  // empty string, which loading refuses.
  const auto dot = s.rfind(L'.');
  KaString base = dot == std::wstring::npos ? name : KaString(s.substr(0, dot));
  return base;
}

KaString karxModuleFolder()
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  if (!l.folderSet)
  {
    l.folder = programFolder();
    l.folderSet = true;
  }
  return l.folder;
}

void karxSetModuleFolder(const KaString& folder)
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  l.folder = folder;
  // An empty folder clears the flag, so the next karxModuleFolder call works out the program's
  // folder again.
  l.folderSet = !folder.isEmpty();
}

void karxRegisterLinkedModule(const KaString& name, KaRxCreateModuleFunc createFunc)
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  l.linked[karxModuleBaseName(name)] = createFunc;
}

void karxUnregisterLinkedModule(const KaString& name)
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  l.linked.erase(karxModuleBaseName(name));
}

KaRxModule* karxGetLoadedModule(const KaString& name)
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  auto it = findLoaded(l, karxModuleBaseName(name));
  return it == l.loaded.end() ? nullptr : it->pModule;
}

KaRxModule* karxLoadModuleInternal(const KaString& name, KaRxCreateModuleFunc createFunc)
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  const KaString base = karxModuleBaseName(name);
  if (base.isEmpty())
  {
    l.lastError = KaString(L"not a bare module name: ") + name;
    return nullptr;
  }
  auto it = findLoaded(l, base);
  // A module already loaded wins even over a given createFunc, and is not started again.
  if (it != l.loaded.end())
    return it->pModule;

  LoadedModule entry;
  entry.name = base;
  if (!createFunc)
  {
    auto linkedIt = l.linked.find(base);
    if (linkedIt != l.linked.end())
      createFunc = linkedIt->second;
  }
  if (!createFunc)
  {
    const std::string path = (karxModuleFolder() + L"/" + base + L".so").toUtf8();
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the module's symbols from serving libraries loaded later.
    entry.hLibrary = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!entry.hLibrary)
    {
      const char* err = ::dlerror();
      l.lastError = KaString(err ? err : path.c_str());
      return nullptr;
    }
    createFunc = reinterpret_cast<KaRxCreateModuleFunc>(::dlsym(entry.hLibrary, "karxCreateModuleObject"));
    if (!createFunc)
    {
      l.lastError = KaString((path + ": no module entry point").c_str());
      ::dlclose(entry.hLibrary);
      return nullptr;
    }
  }
  // The handle is null for a linked module or a given createFunc, since no file was opened.
  entry.pModule = createFunc(entry.hLibrary, base);
  if (!entry.pModule)
  {
    l.lastError = base + L": the module object could not be created";
    if (entry.hLibrary)
      ::dlclose(entry.hLibrary);
    return nullptr;
  }
  // Listed before initApp runs, so that a nested load of the same name finds this module instead
  // of creating a second.
  l.loaded.push_back(entry);
  try
  {
    entry.pModule->initApp();
  }
  catch (...)
  {
    // Classes it registered may still point into the file, so the file stays mapped.
    l.loaded.erase(findLoaded(l, base));
    entry.pModule->deleteModule();
    throw;
  }
  return entry.pModule;
}

KaRxModule* karxLoadApp(const KaString& name)
{
  return karxLoadModuleInternal(name, nullptr);
}

KaRxModule* karxSafeLoadApp(const KaString& name)
{
  KaRxModule* pModule = karxLoadModuleInternal(name, nullptr);
  if (!pModule)
    throw KaError_FileNotFound(name);
  return pModule;
}

bool karxUnloadApp(const KaString& name)
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  auto it = findLoaded(l, karxModuleBaseName(name));
  if (it == l.loaded.end())
    return false;
  LoadedModule entry = *it;
  // Taken off the list before uninitApp, so that a nested unload of the same name returns false
  // instead of ending the module twice.
  l.loaded.erase(it);
  // Its destructor also runs when uninitApp throws. deleteModule must come before dlclose, because
  // the module's code may lie in the file being unmapped.
  struct Finish
  {
    LoadedModule& e;
    ~Finish()
    {
      e.pModule->deleteModule();
      if (e.hLibrary)
        ::dlclose(e.hLibrary);
    }
  } finish{entry};
  entry.pModule->uninitApp();
  return true;
}

KaString karxLastLoadError()
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  // A later successful load does not clear this text, so it has meaning only right after a failed
  // one.
  return l.lastError;
}

// The run-time's end unloads what is still loaded, last loaded first.
void karxUnloadAllModules()
{
  Linker& l = linker();
  std::lock_guard<std::recursive_mutex> lock(l.mutex);
  while (!l.loaded.empty())
    karxUnloadApp(l.loaded.back().name);
}
