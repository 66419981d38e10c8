/*
 * Loads the XML library at run time and collects the functions its callers need in one table. The
 * first call of get does the work and its result is kept, so a failure is not tried again later in
 * the process.
 */
#include "KaDbXmlLibrary.h"

#include <dlfcn.h>

namespace
{
template <typename F>
bool bind(void* hLibrary, const char* name, F& pFunc)
{
  // F is deduced from the slot being filled, so each pointer gets the type its own header
  // declares.
  pFunc = reinterpret_cast<F>(::dlsym(hLibrary, name));
  return pFunc != nullptr;
}

const KaDbXmlLibrary* open()
{
  // Kept open to the end: parsed documents may outlive any owner of the handle.
  void* hLibrary = ::dlopen(KA_LIBXML2_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!hLibrary)
    return nullptr;
  static KaDbXmlLibrary library;
  decltype(&::xmlInitParser) initParser = nullptr;
  // One missing function fails the whole table, so a caller with a non-null result need not test
  // single pointers.
  if (!bind(hLibrary, "xmlInitParser", initParser) || !bind(hLibrary, "xmlReadMemory", library.readMemory) ||
      !bind(hLibrary, "xmlFreeDoc", library.freeDoc) || !bind(hLibrary, "xmlXPathNewContext", library.newContext) ||
      !bind(hLibrary, "xmlXPathEvalExpression", library.evalExpression) ||
      !bind(hLibrary, "xmlXPathFreeObject", library.freeObject) ||
      !bind(hLibrary, "xmlXPathFreeContext", library.freeContext))
    return nullptr;
  initParser();
  return &library;
}
} // namespace

const KaDbXmlLibrary* KaDbXmlLibrary::get()
{
  static const KaDbXmlLibrary* const pLibrary = open();
  return pLibrary;
}
