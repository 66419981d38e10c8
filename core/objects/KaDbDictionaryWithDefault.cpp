#include "KaDbDictionaryWithDefault.h"
#include "KaDbDictionaryWithDefaultImpl.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDictionaryWithDefault, KaDbDictionary,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDictionaryWithDefault),
                                                kKaRxObjAttach););

KaDbDictionaryWithDefaultImpl* KaDbDictionaryWithDefaultImpl::getImpl(const KaDbDictionaryWithDefault* pDictionary)
{
  return static_cast<KaDbDictionaryWithDefaultImpl*>(KaDbDictionaryImpl::getImpl(pDictionary));
}

int KaDbDictionaryWithDefaultImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  if (groupCode == 100)
  {
    const KaString marker = pFiler->rdString();
    if (marker == L"AcDbDictionaryWithDefault")
    {
      m_dxfDefaultSection = true;
      return 0;
    }
  }
  else if (groupCode == 340 && m_dxfDefaultSection)
  {
    m_defaultId = pFiler->rdObjectId();
    return 0;
  }
  else if (m_dxfDefaultSection)
    return 0; // other groups of this class are ignored
  return KaDbDictionaryImpl::dxfReadData(pFilerData, groupCode, pData);
}

KaDbDictionaryWithDefault::KaDbDictionaryWithDefault() : KaDbDictionary(new KaDbDictionaryWithDefaultImpl)
{
  // Older files get this object as of the class's own version, so the dictionary part keeps its flags.
  setHasSaveVersionOverride(true);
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
  assertWriteEnabled();
  const KaResult res = KaDbDictionary::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  KaDbDictionaryWithDefaultImpl::getImpl(this)->m_defaultId = pFiler->rdHardPointerId();
  return eOk;
}

void KaDbDictionaryWithDefault::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbDictionary::dwgOutFields(pFiler);
  pFiler->wrHardPointerId(KaDbDictionaryWithDefaultImpl::getImpl(this)->m_defaultId);
}

KaResult KaDbDictionaryWithDefault::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbDictionaryWithDefaultImpl* pImpl = KaDbDictionaryWithDefaultImpl::getImpl(this);
  pImpl->m_dxfDefaultSection = false;
  const KaResult res = KaDbDictionary::dxfInFields(pFiler);
  pImpl->m_dxfDefaultSection = false;
  return res;
}

void KaDbDictionaryWithDefault::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbDictionary::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbDictionaryWithDefault");
  pFiler->wrObjectId(340, KaDbDictionaryWithDefaultImpl::getImpl(this)->m_defaultId);
}
