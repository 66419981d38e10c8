/*
 * Creates class descriptors from a table and deletes them in reverse order, so that derived
 * classes go before their parents.
 */
#include "KaRxClassList.h"
#include "KaError.h"
#include "KaRxInit.h"

void karxRegisterClassList(std::span<const KaRxClassSpec> classes)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  if (!pClasses)
    throw KaError(eNotInitializedYet);
  for (const KaRxClassSpec& c : classes)
  {
    // A descriptor already set is kept, so a repeated call adds only the missing classes.
    if (*c.ppDesc)
      continue;
    KaRxObjectPtr pParent = pClasses->getAt(c.parentName);
    if (pParent.isNull())
      throw KaError(eNotInitializedYet, KaString(c.parentName));
    *c.ppDesc = newKaRxClass(c.name, static_cast<KaRxClass*>(pParent.get()));
  }
}

void karxUnregisterClassList(std::span<const KaRxClassSpec> classes)
{
  for (auto it = classes.rbegin(); it != classes.rend(); ++it)
  {
    deleteKaRxClass(*it->ppDesc);
    *it->ppDesc = nullptr;
  }
}
