#ifndef KA_RX_CLASS_LIST_H
#define KA_RX_CLASS_LIST_H

#include "KaRxClass.h"

#include <span>

// The interface classes an outside library registers when it starts, parents first.
struct KaRxClassSpec
{
  KaRxClass** ppDesc;
  const wchar_t* name;
  const wchar_t* parentName; // looked up in the class dictionary
};

// Registers each class whose descriptor is still null; throws 255 when a parent is missing.
KA_EXPORT void karxRegisterClassList(std::span<const KaRxClassSpec> classes);
// Removes them again, last first.
KA_EXPORT void karxUnregisterClassList(std::span<const KaRxClassSpec> classes);

// Members of an interface class of an outside library: its descriptor and type queries.
#define KA_RX_DECLARE_INTERFACE_MEMBERS(Class)          \
public:                                                 \
  static KaRxClass* g_pDesc;                            \
  static KaRxClass* desc() { return g_pDesc; }          \
  KaRxClass* isA() const override { return g_pDesc; }

#endif
