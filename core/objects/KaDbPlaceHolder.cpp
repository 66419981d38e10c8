/*
 * Implements a database object without fields: its run-time class, casts, creation and DXF filing.
 * Reading and writing DXF go through the common described filing, driven by the class description
 * below, so the filing methods hold no logic of their own.
 */
#include "KaDbPlaceHolder.h"
#include "KaDbClassDescription.h"
#include "KaDbDwgClassMap.h"
#include "KaDbObjectImpl.h"

// The specialisation must be declared before anything instantiates the template for this class,
// which is why the filing header is included after it.
template <>
struct KaDbClassDescription<KaDbPlaceHolder>
{
  using Base = KaDbObject;
  using Impl = KaDbObjectImpl;
  // No fields; the marker went out of the DXF form after R14.
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbPlaceHolder", kaUpTo(KaDb::kDHL_R14)));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

namespace
{
constexpr int kPlaceHolderType = 80;
} // namespace

static const KaRxClassBinding s_kaDbPlaceHolderBinding(L"KaDbPlaceHolder", nullptr, &KaDbPlaceHolder::pseudoConstructor);

KaRxClass* KaDbPlaceHolder::desc()
{
  // The table entry can be null while the class is not loaded, so cast and createObject test it
  // before use.
  return g_kaDbRegistredDwgClasses[kPlaceHolderType];
}

KaRxClass* KaDbPlaceHolder::isA() const
{
  return desc();
}

KaRxObject* KaDbPlaceHolder::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbPlaceHolder, KaDbObject>(this, pClass);
}

KaRxObjectPtr KaDbPlaceHolder::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbPlaceHolder), kKaRxObjAttach);
}

KaSmartPtr<KaDbPlaceHolder> KaDbPlaceHolder::cast(const KaRxObject* pObject)
{
  if (!pObject || !desc())
    return KaSmartPtr<KaDbPlaceHolder>();
  // queryX hands over a reference of its own, which the smart pointer attaches without adding
  // another.
  return KaSmartPtr<KaDbPlaceHolder>(static_cast<KaDbPlaceHolder*>(pObject->queryX(desc())), kKaRxObjAttach);
}

KaSmartPtr<KaDbPlaceHolder> KaDbPlaceHolder::createObject()
{
  if (!desc())
    throw KaError(eNotInitializedYet, KaString(L"KaDbPlaceHolder is not loaded"));
  return KaSmartPtr<KaDbPlaceHolder>(desc()->create());
}

KaDbPlaceHolder::KaDbPlaceHolder() = default;

KaResult KaDbPlaceHolder::dxfInFields(KaDbDxfFiler* pFiler)
{
  // The common reading passes the marker and any group after it to the record, which ignores them.
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbPlaceHolder::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  kadbDescribedDxfOut(this, pFiler);
}
