#include "KaDbDictionaryImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDxfFiler.h"

KaDbDictionaryImpl::KaDbDictionaryImpl()
{
  // Dictionaries record their own partial undo instead of differential copies.
  setFlag(kObjDiffUndoEnabled, false);
}

KaDbDictionaryImpl* KaDbDictionaryImpl::getImpl(const KaDbDictionary* pDictionary)
{
  return static_cast<KaDbDictionaryImpl*>(KaDbObjectImpl::getImpl(pDictionary));
}

bool KaDbDictionaryImpl::getByIndex(const KaDbDictionary* pDictionary, KaUInt32 slot, KaDbObjectId& id)
{
  const KaDbDictionaryImpl* pImpl = getImpl(pDictionary);
  if (slot >= pImpl->m_items.size())
    return false;
  id = pImpl->m_items[slot].id;
  return true;
}

void KaDbDictionaryImpl::clearItems(KaDbDictionary* pDictionary)
{
  getImpl(pDictionary)->clear();
}

void KaDbDictionaryImpl::cleanErasedItems()
{
  for (KaUInt32 i = m_index.size(); i-- > 0;)
  {
    const KaUInt32 slot = m_index[i];
    if (m_items[slot].isErased())
    {
      m_items[slot] = KaDbDictItem();
      m_index.removeAt(i);
    }
  }
}

KaString KaDbDictionaryImpl::anonymousKey(const KaString& key)
{
  if (key.isEmpty() || key[0] != L'*')
    return key;
  KaString result;
  result.format(L"*A%d", ++m_anonymousCounter);
  return result;
}

int KaDbDictionaryImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  switch (groupCode)
  {
  case 100:
    if (pFiler->rdString() == L"AcDbDictionary")
    {
      m_anonymousCounter = 0;
      clear();
    }
    break;
  case 3:
    m_dxfKey = anonymousKey(pFiler->rdString());
    break;
  case 280:
    setDictFlag(kDictTreatElementsAsHard, pFiler->rdUInt8() != 0);
    break;
  case 281:
    m_mergeStyle = pFiler->rdUInt8();
    break;
  case 350:
  case 360:
    push_back(KaDbDictItem(m_dxfKey, pFiler->rdObjectId()));
    break;
  default:
    return KaDbObjectImpl::dxfReadData(pFilerData, groupCode, pData);
  }
  return 0;
}
