/*
 * Registers the recording contextual colours as a run-time class, with create as its factory, and
 * removes it again.
 */
#include "KaGsRecordingContextualColors.h"

#include "KaRxObjectImpl.h"

namespace
{
KaRxClass* s_pClass = nullptr;

KaRxObjectPtr create()
{
  return KaRxObjectPtr(KaRxObjectImpl<KaGsRecordingContextualColors>::createObject().get());
}
} // namespace

void KaGsRecordingContextualColors::install()
{
  if (!s_pClass)
    s_pClass = newKaRxClass(L"KaGiContextualColorsImpl", KaGiContextualColors::desc(), &create, 0, 0, 0, KaString(),
                            KaString());
}

void KaGsRecordingContextualColors::uninstall()
{
  if (s_pClass)
    deleteKaRxClass(s_pClass);
  // Cleared so that a later install registers the class again.
  s_pClass = nullptr;
}
