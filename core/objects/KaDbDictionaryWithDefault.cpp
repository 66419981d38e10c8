/*
 * Adds the id of a default entry to a dictionary and files it in DWG and DXF. One description
 * lists the class marker and the id field, and the shared filing templates work from it for
 * reading, writing and defaults. The filing methods make their open check first and then hand over
 * to those templates.
 */
#include "KaDbDictionaryWithDefault.h"
#include "KaDbClassDescription.h"
#include "KaDbDictionaryWithDefaultImpl.h"

// Must be declared before the filing templates are instantiated for this class; Base and ImplBase
// link it to the dictionary level.
template <>
struct KaDbClassDescription<KaDbDictionaryWithDefault>
{
  using Base = KaDbDictionary;
  using Impl = KaDbDictionaryWithDefaultImpl;
  using ImplBase = KaDbDictionaryImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbDictionaryWithDefault"),
                 kaField<&Impl::m_defaultId, 340, KaDbDwgOp::kHardPointerId>("defaultId"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDictionaryWithDefault, KaDbDictionary,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDictionaryWithDefault),
                                                kKaRxObjAttach););

KaDbDictionaryWithDefaultImpl* KaDbDictionaryWithDefaultImpl::getImpl(const KaDbDictionaryWithDefault* pDictionary)
{
  // The cast holds because the constructor passes a KaDbDictionaryWithDefaultImpl down to the base
  // class.
  return static_cast<KaDbDictionaryWithDefaultImpl*>(KaDbDictionaryImpl::getImpl(pDictionary));
}

int KaDbDictionaryWithDefaultImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbDictionaryWithDefault>(this, pFiler, groupCode, pData);
}

KaDbDictionaryWithDefault::KaDbDictionaryWithDefault() : KaDbDictionary(new KaDbDictionaryWithDefaultImpl)
{
  // Older files get this object as of the class's own version, so the dictionary part keeps its flags.
  setHasSaveVersionOverride(true);
  // Runs in the body, when the base already holds the record that getImpl() fetches.
  kadbDescribedDefaults<KaDbDictionaryWithDefault>(*KaDbDictionaryWithDefaultImpl::getImpl(this));
}

KaDbObjectId KaDbDictionaryWithDefault::defaultId() const
{
  return KaDbDictionaryWithDefaultImpl::getImpl(this)->m_defaultId;
}

void KaDbDictionaryWithDefault::setDefaultId(const KaDbObjectId& id)
{
  KaDbDictionaryWithDefaultImpl::getImpl(this)->m_defaultId = id;
}

KaResult KaDbDictionaryWithDefault::dwgInFields(KaDbDwgFiler* pFiler)
{
  // Reading replaces the object's fields, so it needs the object open for write; the output
  // methods need only read.
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDictionaryWithDefault::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDictionaryWithDefault::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbDictionaryWithDefault::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
