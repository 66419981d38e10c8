/*
 * Holds the single value type object for evaluation variants, made on the first call of value()
 * and deleted by del(). One mutex covers both the pointer and its class dictionary entry, so
 * concurrent first calls make one object.
 */
#include "KaDbEvalVariantValueType.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

#include <mutex>

namespace
{
std::mutex g_mutex;
KaDbEvalVariantValueType* g_pValueType = nullptr;
} // namespace

bool KaDbEvalVariantValueType::subEqualTo(const void* a, const void* b) const
{
  return *static_cast<const KaDbEvalVariant*>(a) == *static_cast<const KaDbEvalVariant*>(b);
}

KaString KaDbEvalVariantValueType::subToString(const void* pValue) const
{
  return static_cast<const KaDbEvalVariant*>(pValue)->toString();
}

// The reference stays valid only until del() runs, so callers must not keep it past that.
const KaRxValueType& KaRxValueType::Desc<KaDbEvalVariant>::value()
{
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_pValueType)
  {
    g_pValueType = new KaDbEvalVariantValueType;
    // The run-time class of the same name, once registered, keeps its entry: lookups of it expect a class.
    if (KaRxDictionary* pClasses = karxClassDictionary(); pClasses && !pClasses->has(g_pValueType->name()))
      pClasses->putAt(g_pValueType->name(), g_pValueType);
  }
  return *g_pValueType;
}

void KaRxValueType::Desc<KaDbEvalVariant>::del()
{
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_pValueType)
    return;
  // The entry goes before the object it points to. Comparing pointers leaves a run-time class of
  // the same name in place.
  if (KaRxDictionary* pClasses = karxClassDictionary())
    if (pClasses->getAt(g_pValueType->name()).get() == g_pValueType)
      pClasses->remove(g_pValueType->name());
  delete g_pValueType;
  // Null lets a later value() build and register a new object.
  g_pValueType = nullptr;
}
