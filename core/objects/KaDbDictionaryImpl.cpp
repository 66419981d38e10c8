#include "KaDbDictionaryImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfFiler.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbOwnershipWalk.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// Conversion for older versions and audit

namespace
{
const wchar_t* const kRoundTripKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kExtNames = L"EXTNAMES";
const wchar_t* const kTreatAsHard = L"TREAT_AS_HARD";

KaDbHostAppServices* hostOf(KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// Overwrites the key's last characters with the counter's digits.
KaString withCounter(const KaString& key, unsigned counter)
{
  const std::wstring digits = std::to_wstring(counter);
  std::wstring text(key.c_str());
  if (digits.size() >= text.size())
    return KaString(digits.c_str());
  text.replace(text.size() - digits.size(), digits.size(), digits);
  return KaString(text.c_str());
}

// The chain's item after which the group 1000 with the text stands, or null.
KaResBuf* findString1000(KaResBuf* pChain, const wchar_t* text)
{
  for (KaResBuf* p = pChain; p; p = p->next().get())
    if (p->restype() == 1000 && p->getString() == text)
      return p;
  return nullptr;
}
// Data an older writer left for the round trip is damaged: the load goes on without it, and the
// finding goes to the recovering audit when there is one, else to the host as a warning.
void reportBadRoundTrip(KaDbObject* pObject, const wchar_t* what)
{
  KaDbDatabase* pDb = pObject->database();
  KaDbAuditInfo* pAudit = pDb ? pDb->auditInfo() : nullptr;
  KaDbHostAppServices* pHost = hostOf(pDb);
  if (pAudit)
  {
    const KaString invalid = pHost ? pHost->formatMessage(563) : KaString(L"Invalid");
    pAudit->printError(pObject, KaString(what), invalid, KaString());
    pAudit->errorsFound(1);
  }
  else if (pHost)
    pHost->warning(eInvalidResBuf, pObject->objectId());
}
} // namespace

KaString KaDbDictionaryImpl::oldStyleKey(const KaString& key)
{
  KaString result = key.getLength() > 31 ? key.left(26) : key;
  result.makeUpper();
  std::wstring text(result.c_str());
  for (wchar_t& ch : text)
    if (ch == L' ')
      ch = L'_';
  return KaString(text.c_str());
}

void KaDbDictionaryImpl::blankSlot(KaUInt32 slot)
{
  for (KaUInt32 i = 0; i < m_index.size(); ++i)
    if (m_index[i] == slot)
    {
      m_index.removeAt(i);
      break;
    }
  m_items[slot] = KaDbDictItem();
}

void KaDbDictionaryImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  KaDbObjectImpl::ownedIds(owned);
  for (const KaDbDictItem& item : m_items)
    if (!item.isBlank() && !item.id.isErased())
      owned.append(item.id);
}

bool KaDbDictionaryImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // R12 has no dictionaries: neither this one nor its entries change.
  if (version <= KaDb::kDHL_R12)
    return false;
  // Handed over to a replacement, the object has nothing more of its own to convert.
  const bool deeper = KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  if (!deeper || m_id.isNull())
    return deeper;
  KaDbDictionary* pDict = static_cast<KaDbDictionary*>(pObject);

  if (version <= KaDb::kDHL_R14)
  {
    sort();
    std::vector<std::pair<KaString, KaString>> renamed; // (short key, full key)
    for (KaUInt32 i = 0; i < m_index.size(); ++i)
    {
      const KaString& full = m_items[m_index[i]].key;
      const KaString base = oldStyleKey(full);
      if (base == full)
        continue;
      KaString candidate = base;
      for (unsigned counter = 0;
           std::any_of(renamed.begin(), renamed.end(), [&](const auto& r) { return r.first == candidate; });)
        candidate = withCounter(base, counter++);
      renamed.emplace_back(candidate, full);
    }
    if (!renamed.empty())
    {
      KaDbHostAppServices* pHost = hostOf(database());
      const bool keptForLoad = saveType == KaDb::kDwg && pHost && pHost->getSAVEROUNDTRIP();
      // Without the round trip the full keys are lost to the file: each change beyond case (keys go without
      // it) is named.
      if (!keptForLoad && pHost)
        for (const auto& r : renamed)
          if (r.first.iCompare(r.second) != 0)
            pHost->warning(kaDbGetWarningName(m_id) + L": key \"" + r.second + L"\" written as \"" + r.first + L"\", " +
                         (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version) +
                         L" cannot hold it");
      if (keptForLoad)
      {
        KaSmartPtr<KaDbXrecord> pRec = pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore);
        KaResBufPtr pHead = KaResBuf::newRb(102, KaString(kExtNames));
        KaResBuf* pLast = pHead.get();
        for (const auto& r : renamed)
        {
          KaResBufPtr pShort = KaResBuf::newRb(1, r.first);
          KaResBufPtr pFull = KaResBuf::newRb(2, r.second);
          pShort->setNext(pFull.get());
          pLast->setNext(pShort.get());
          pLast = pFull.get();
        }
        KaResBufPtr pOld = pRec->rbChain(database());
        pLast->setNext(pOld.get());
        pRec->setFromRbChain(pHead.get(), database());
      }
      for (const auto& r : renamed)
        pDict->setName(r.second, r.first); // a key already taken leaves the entry as it was
    }
  }

  // R13 files have no field for the hard flag.
  if (version >= 17 && version <= KaDb::kDHL_R13)
  {
    KaResBufPtr pChain = pObject->xData(L"ACAD");
    if (!pChain.isNull() && findString1000(pChain.get(), kTreatAsHard))
      return true;
    if (pChain.isNull())
      pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
    KaResBuf* pLast = pChain.get();
    while (!pLast->next().isNull())
      pLast = pLast->next().get();
    KaResBufPtr pMarker = KaResBuf::newRb(1000, KaString(kTreatAsHard));
    KaResBufPtr pFlag = KaResBuf::newRb(1070, static_cast<KaInt16>(isHard() ? 1 : 0));
    pMarker->setNext(pFlag.get());
    pLast->setNext(pMarker.get());
    pObject->setXData(pChain.get());
  }
  return true;
}

void KaDbDictionaryImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  KaDbDictionary* pDict = static_cast<KaDbDictionary*>(pObject);

  std::vector<std::pair<KaString, KaString>> renamed; // (short key, full key)
  const KaDbObjectId xdictId = pObject->extensionDictionary();
  if (!xdictId.isNull())
  {
    KaSmartPtr<KaDbDictionary> pXDict = KaDbDictionary::cast(xdictId.openObject(KaDb::kForWrite).get());
    if (!pXDict.isNull())
    {
      const KaDbObjectId recId = pXDict->getAt(KaString(kRoundTripKey));
      KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(recId.isNull() ? nullptr : recId.openObject(KaDb::kForWrite).get());
      if (!pRec.isNull())
      {
        KaResBufPtr pChain = pRec->rbChain(database());
        KaResBuf* pBefore = nullptr; // the item in front of the marker
        KaResBuf* pMarker = pChain.get();
        while (pMarker && !(pMarker->restype() == 102 && pMarker->getString() == kExtNames))
        {
          pBefore = pMarker;
          pMarker = pMarker->next().get();
        }
        if (pMarker)
        {
          KaResBufPtr pAfter = pMarker->next();
          bool malformed = false;
          while (!pAfter.isNull() && pAfter->restype() == 1)
          {
            KaResBufPtr pFull = pAfter->next();
            if (pFull.isNull() || pFull->restype() != 2)
            {
              malformed = true;
              break;
            }
            renamed.emplace_back(pAfter->getString(), pFull->getString());
            pAfter = pFull->next();
          }
          if (malformed)
          {
            // A damaged block is left as it is; the drawing loads with the short keys.
            reportBadRoundTrip(pObject, kExtNames);
            renamed.clear();
          }
          else if (pBefore)
          {
            pBefore->setNext(pAfter.get());
            pRec->setFromRbChain(pChain.get(), database());
          }
          else if (!pAfter.isNull())
            pRec->setFromRbChain(pAfter.get(), database());
          else
            pRec->erase();
        }
        pRec.release();
        if (recId.isErased())
          pXDict->remove(KaString(kRoundTripKey));
      }
      const bool empty = pXDict->numEntries() == 0;
      pXDict.release();
      if (empty)
        pObject->releaseExtensionDictionary();
    }
  }
  for (const auto& r : renamed)
    pDict->setName(r.first, r.second);

  if (version >= 17 && version <= KaDb::kDHL_R13)
  {
    KaResBufPtr pChain = pObject->xData(L"ACAD");
    KaResBuf* pMarker = pChain.isNull() ? nullptr : findString1000(pChain.get(), kTreatAsHard);
    if (pMarker)
    {
      KaResBufPtr pFlag = pMarker->next();
      if (pFlag.isNull() || pFlag->restype() != 1070)
        reportBadRoundTrip(pObject, kTreatAsHard);
      else
      {
        setDictFlag(kDictTreatElementsAsHard, pFlag->getInt16() != 0);
        KaResBuf* pBefore = pChain.get();
        while (pBefore->next().get() != pMarker)
          pBefore = pBefore->next().get();
        pBefore->setNext(pFlag->next().get());
        pObject->setXData(pChain.get());
      }
    }
  }

  // Every extension dictionary is hard once loaded.
  if (!isHard())
  {
    const KaDbObjectId ownerId = pObject->ownerId();
    KaDbObjectPtr pOwner = ownerId.isNull() ? KaDbObjectPtr() : ownerId.openObject(KaDb::kForRead);
    if (!pOwner.isNull() && pOwner->extensionDictionary() == pObject->objectId())
      setDictFlag(kDictTreatElementsAsHard, true);
  }
}

void KaDbDictionaryImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  if (!pAudit)
    return;
  const bool fix = pAudit->fixErrors();
  KaDbHostAppServices* pHost = hostOf(database());
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    if (!pSelf.isNull())
      pAudit->printError(pSelf.get(), value, validation, fixText);
    else
      pAudit->printError(kaDbGetObjectIdName(m_id), value, validation, fixText);
  };

  if (m_mergeStyle < 0 || m_mergeStyle > 5)
  {
    report(text(614, m_mergeStyle), text(558, 0, 5), text(569, 1));
    if (fix)
      m_mergeStyle = 1;
  }

  // The same object under two keys: the later slot goes. The visited mark is cleared by a second walk.
  for (KaUInt32 slot = 0; slot < m_items.size(); ++slot)
  {
    const KaDbObjectId id = m_items[slot].id;
    if (id.isNull() || id.isErased())
      continue;
    KaDbStub* pStub = id;
    if (!pStub->isSet(kStubAuditVisited))
    {
      pStub->setFlags(kStubAuditVisited, true);
      continue;
    }
    report(text(759, kaDbGetObjectIdName(id).c_str()), text(563), text(582));
    if (fix)
      blankSlot(slot);
  }
  for (const KaDbDictItem& item : m_items)
    if (!item.id.isNull())
      static_cast<KaDbStub*>(item.id)->setFlags(kStubAuditVisited, false);

  // An entry without an owner (its file named none: an R13 DXF object names its dictionary only among its
  // reactors) is the dictionary's: other programs take an owner of none for a broken link.
  int ownerless = 0;
  for (const KaDbDictItem& item : m_items)
  {
    const KaDbStub* pStub = item.id;
    if (!pStub || pStub->owner() || pStub->getObject().isNull() || item.id.isErased())
      continue;
    ++ownerless;
    const KaDbObjectPtr pEntry = item.id.openObject(KaDb::kForRead);
    report(L"Owner of entry " + (pEntry.isNull() ? kaDbGetObjectIdName(item.id) : kaDbGetObjectName(pEntry.get())) + L" is none",
           text(563), KaString(L"Set to the dictionary"));
    if (!fix)
      continue;
    try
    {
      item.id.safeOpenObject(KaDb::kForWrite)->setOwnerId(m_id);
    }
    catch (const KaError&)
    {
      --ownerless; // counted as found only
      pAudit->errorsFound(1);
    }
  }
  if (ownerless > 0)
  {
    pAudit->errorsFound(ownerless);
    if (fix)
      pAudit->errorsFixed(ownerless);
  }

  sort();
  int count = 0;
  for (KaUInt32 i = 0; i < m_index.size();)
  {
    const KaUInt32 slot = m_index[i];
    const KaDbObjectId id = m_items[slot].id;
    if (!id.openObject(KaDb::kForRead).isNull())
    {
      ++i;
      continue;
    }
    ++count;
    KaDbObjectPtr pErased = id.openObject(KaDb::kForRead, true);
    const KaString name = pErased.isNull() ? kaDbGetObjectIdName(id) : kaDbGetObjectName(pErased.get());
    report(text(757, name.c_str()), text(563), text(582));
    if (fix)
      blankSlot(slot); // drops index position i, so the next entry moves up
    else
      ++i;
  }
  if (count > 0)
  {
    pAudit->errorsFound(count);
    if (fix)
      pAudit->errorsFixed(count);
  }
  auditOwnershipCycles(pAudit);
}

void KaDbDictionaryImpl::auditOwnershipCycles(KaDbAuditInfo* pAudit)
{
  // An entry that leads back to this dictionary would keep every walk over owned objects going round.
  // Taking the entry out keeps both objects: the entry still belongs to the owner its stub names.
  const bool fix = pAudit->fixErrors();
  KaDbHostAppServices* pHost = hostOf(database());
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  int count = 0;
  std::optional<bool> onOwnerLoop;
  for (KaUInt32 slot = 0; slot < m_items.size(); ++slot)
  {
    const KaDbDictItem item = m_items[slot];
    if (item.isBlank() || item.id.isErased() || !closesOwnershipCycle(item.id, onOwnerLoop))
      continue;
    ++count;
    const bool self = item.id == m_id;
    const KaString value = KaString(L"Entry \"") + item.key + L"\" " + kaDbGetObjectIdName(item.id);
    const KaString validation(self ? L"Lists the dictionary itself (cycle)" : L"Lists its own owner (cycle)");
    const KaString fixText = pHost ? pHost->formatMessage(582) : KaString();
    if (!pSelf.isNull())
      pAudit->printError(pSelf.get(), value, validation, fixText);
    else
      pAudit->printError(kaDbGetObjectIdName(m_id), value, validation, fixText);
    if (pHost)
    {
      const KaString what = self ? KaString(L"the dictionary itself") : KaString(L"its own owner");
      pHost->warning(kaDbGetWarningName(m_id) + L": entry \"" + item.key + L"\"" +
                     (fix ? L" removed, it listed " + what : L" lists " + what) +
                     (fix ? L" (cycle)" : L" (cycle), left as it is"));
    }
    if (fix)
      blankSlot(slot);
  }
  if (count > 0)
  {
    pAudit->errorsFound(count);
    if (fix)
      pAudit->errorsFixed(count);
  }
}
