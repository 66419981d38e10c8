/*
 * Reads, writes and removes one viewport's value in a layer's override records, working on the
 * record's items as a linked chain. Reading and removing start from the xrecord lookup, which
 * creates nothing, while writing creates the record on demand. Reading and writing share the chain
 * search to find an existing section; removal walks the chain itself because it needs the item
 * before the section. Edited chains take effect only once they are handed back to the record.
 */
#include "KaDbLayerViewportOverrides.h"

#include "KaDbDictionary.h"

const wchar_t* const XREC_LAYER_COLOR_OVR = L"ZUZO_XREC_LAYER_COLOR_OVR";
const wchar_t* const XREC_LAYER_LINETYPE_OVR = L"ZUZO_XREC_LAYER_LINETYPE_OVR";
const wchar_t* const XREC_LAYER_LINEWT_OVR = L"ZUZO_XREC_LAYER_LINEWT_OVR";
const wchar_t* const XREC_LAYER_PLOTSTYLE_OVR = L"ZUZO_XREC_LAYER_PLOTSTYLE_OVR";
const wchar_t* const XREC_LAYER_ALPHA_OVR = L"ZUZO_XREC_LAYER_ALPHA_OVR";
// The opening brace is part of the marker: sections are matched on the whole string, so both
// writer and reader must use these constants unchanged.
const wchar_t* const LYR_COLOR_OVERRIDE = L"{ZUZO_LYR_COLOR_OVERRIDE";
const wchar_t* const LYR_LINETYPE_OVERRIDE = L"{ZUZO_LYR_LINETYPE_OVERRIDE";
const wchar_t* const LYR_LINETWT_OVERRIDE = L"{ZUZO_LYR_LINEWT_OVERRIDE";
const wchar_t* const LYR_PLOTSTYLE_OVERRIDE = L"{ZUZO_LYR_PLOTSTYLE_OVERRIDE";
const wchar_t* const LYR_ALPHA_OVERRIDE = L"{ZUZO_LYR_ALPHA_OVERRIDE";
const wchar_t* const XREC_LAYER_RECONCILED = L"ZUZO_XREC_LAYER_RECONCILED";

namespace
{
// Compares handles, the form in which a 335 item holds its viewport.
bool isViewportItem(const KaResBuf* pItem, const KaDbObjectId& viewportId)
{
  return pItem->restype() == 335 && pItem->getHandle() == viewportId.getHandle();
}

bool isLiveViewport(const KaDbObjectId& viewportId)
{
  return !viewportId.isNull() && !viewportId.isErased();
}
} // namespace

// Null also covers an entry under the key that is not an xrecord.
KaSmartPtr<KaDbXrecord> kadbExtensionXrecord(const KaDbObject* pObject, const KaString& key)
{
  const KaDbObjectId dictId = pObject->extensionDictionary();
  if (dictId.isNull())
    return KaSmartPtr<KaDbXrecord>();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return KaSmartPtr<KaDbXrecord>();
  return KaDbXrecord::cast(pDict->getAt(key, KaDb::kForRead).get());
}

KaDbXrecordIteratorPtr kadbExtensionXrecordIter(const KaDbObject* pObject, const KaString& key)
{
  KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(pObject, key);
  return pRec.isNull() ? KaDbXrecordIteratorPtr() : pRec->newIterator();
}

// Walks with one item of lookahead. For marker, 335 A, value, "}", marker, 335 B, value, a search
// for B skips A's id, passes A's value, then reaches "}" and the second marker, and returns the
// value after 335 B.
KaResBuf* kadbSeekOverride(KaResBuf* pChain, const KaDbObjectId& viewportId, const KaString& marker)
{
  KaResBuf* pItem = pChain;
  while (pItem)
  {
    if (pItem->restype() != 102)
    {
      pItem = pItem->next().get();
      continue;
    }
    KaResBuf* pStart = pItem;
    pItem = pItem->next().get();
    if (!pItem)
      return nullptr;
    if (isViewportItem(pItem, viewportId))
    {
      KaResBuf* pValue = pItem->next().get();
      if (!pValue)
        return nullptr;
      if (pStart->getString() == marker)
        return pValue;
      // Right viewport but another marker: the search resumes at the value, since a later section
      // may still match.
      pItem = pValue;
    }
    else if (pItem->restype() != 102)
      pItem = pItem->next().get();
  }
  return nullptr;
}

KaResBufPtr kadbSeekOverride(const KaDbObject* pObject, const KaDbObjectId& viewportId, const KaString& key,
                             const KaString& marker)
{
  if (!isLiveViewport(viewportId))
    return KaResBufPtr();
  KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(pObject, key);
  if (pRec.isNull())
    return KaResBufPtr();
  KaResBufPtr pChain = pRec->rbChain();
  KaResBuf* pValue = kadbSeekOverride(pChain.get(), viewportId, marker);
  if (!pValue)
    return KaResBufPtr();
  KaResBufPtr pFound(pValue);
  // Cuts off the closing brace and any later sections, so the caller gets a single item.
  pFound->setNext(nullptr);
  return pFound;
}

void kadbSetOverride(KaDbObject* pObject, const KaDbObjectId& viewportId, const KaString& key,
                     const KaString& marker, const KaResBuf* pValue)
{
  KaSmartPtr<KaDbXrecord> pRec = pObject->createXrecord(key, KaDb::kDrcIgnore);
  KaResBufPtr pChain = pRec->rbChain();
  if (KaResBuf* pOld = kadbSeekOverride(pChain.get(), viewportId, marker))
  {
    // An equal value leaves before the record is rewritten.
    if (*pOld == *pValue)
      return;
    // Holds the rest of the chain while the old item is unlinked below.
    KaResBufPtr pNext = pOld->next();
    // The value item is replaced in place, the items around it stay.
    KaResBuf* pBefore = pChain.get();
    // Ends at the viewport item: a found value has at least its marker and viewport in front of
    // it, so the head is never the value itself.
    while (pBefore->next().get() != pOld)
      pBefore = pBefore->next().get();
    KaResBufPtr pCopy = KaResBuf::newRb(pValue->restype());
    pCopy->copyFrom(pValue);
    pCopy->setNext(pNext.get());
    pBefore->setNext(pCopy.get());
    pObject->assertWriteEnabled();
    pRec->setFromRbChain(pChain.get());
    return;
  }
  KaResBufPtr pMarker = KaResBuf::newRb(102, marker);
  KaResBufPtr pViewport = KaResBuf::newRb(335, viewportId);
  KaResBufPtr pCopy = KaResBuf::newRb(pValue->restype());
  pCopy->copyFrom(pValue);
  KaResBufPtr pEnd = KaResBuf::newRb(102, KaString(L"}"));
  pCopy->setNext(pEnd.get());
  pViewport->setNext(pCopy.get());
  pMarker->setNext(pViewport.get());
  pRec->appendRbChain(pMarker.get());
}

void kadbRemoveOverride(KaDbObject* pObject, const KaDbObjectId& viewportId, const KaString& key,
                        const KaString& marker)
{
  KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(pObject, key);
  if (pRec.isNull())
    return;
  KaResBufPtr pChain = pRec->rbChain();
  KaResBuf* pBefore = nullptr;
  for (KaResBuf* pItem = pChain.get(); pItem;)
  {
    // Throughout the loop pBefore is the item just ahead of pItem, or null at the head; the
    // unlinking below relies on it.
    if (pItem->restype() != 102 || pItem->getString() != marker)
    {
      pBefore = pItem;
      pItem = pItem->next().get();
      continue;
    }
    KaResBuf* pStart = pItem;
    pItem = pItem->next().get();
    if (!pItem || !isViewportItem(pItem, viewportId))
    {
      pBefore = pStart;
      continue;
    }
    KaResBuf* pEnd = pItem;
    while (pEnd && !(pEnd->restype() == 102 && pEnd->getString() == L"}"))
      pEnd = pEnd->next().get();
    if (!pEnd)
      return;
    KaResBufPtr pAfter = pEnd->next();
    // The lookup opened the record for read; it is upgraded only once a complete section has been
    // found.
    pRec->upgradeOpen();
    if (!pBefore && pAfter.isNull())
    {
      pRec->erase(true);
      return;
    }
    pObject->assertWriteEnabled();
    if (pBefore)
    {
      pBefore->setNext(pAfter.get());
      pRec->setFromRbChain(pChain.get());
    }
    else
      pRec->setFromRbChain(pAfter.get());
    return;
  }
}
