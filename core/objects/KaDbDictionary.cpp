/*
 * Maps names to the ids of owned objects and keeps that map consistent through edits, undo, filing
 * and cloning. Edits pass through beginChange, which supplies the undo filer if there is one, and
 * leave a record that applyPartialUndo replays through the same methods, so that an undo can
 * itself be recorded. Lookups go through a key-ordered index that find may sort on demand, even
 * under a const method. The dictionary makes itself a persistent reactor of its entries, and
 * erased drops an entry when its object is erased. Filing follows the step table, whose order the
 * reading functions depend on.
 */
#include "KaDbDictionary.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbUndoRecording.h"
#include "KaDbDeepCloneFiler.h"
#include "KaDbIdMapping.h"
#include "KaDbDictionaryImpl.h"
#include "KaDbDictionaryIteratorImpl.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbOwnershipWalk.h"
#include "KaDbUndoFiler.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <vector>

namespace
{
// Index of this class in g_kaDbRegisteredDwgClasses, from which desc() takes it; it has to match
// the place the class is registered at.
constexpr int kDictionaryType = 42;
// Not in the result enumeration yet; its text is "Null entity pointer".
constexpr KaResult eNullEntityPointer = static_cast<KaResult>(24);

// Each opcode names the change that was made, not the one that takes it back. After it come: for
// added, the key; for replaced, the key and old id; for removed, the key, id, slot, index position
// and slot count; for renamed, the old and new keys. Writers and applyPartialUndo must keep to
// this order.
enum DictUndoOpcode : KaInt16
{
  kUndoAdded = 0,
  kUndoReplaced = 1,
  kUndoRemoved = 2,
  kUndoRenamed = 3,
};

void writeOpcode(KaDbDwgFiler* pFiler, KaInt16 opcode)
{
  // The cast needs the filer that beginChange returned. The class goes ahead of the opcode because
  // applyPartialUndo uses it to tell these records from those of the base class.
  static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbDictionary::desc());
  pFiler->wrInt16(opcode);
}

// Keys whose entries DXF always files as hard owned, case included.
bool isAlwaysHardKey(const KaString& key)
{
  return key == L"ACAD_SORTENTS" || key == L"SPATIAL" || key == L"ACAD_FILTER";
}

// Units left in a binary filer, when it can tell; otherwise a block size, so a bad count only costs a block.
KaUInt32 unitsLeft(KaDbDwgFiler* pFiler)
{
  try
  {
    const KaUInt64 here = pFiler->tell();
    pFiler->seek(0, KaDb::kSeekFromEnd);
    const KaUInt64 end = pFiler->tell();
    // The reading position is put back before the result is used, since the entries are read from
    // here on.
    pFiler->seek(static_cast<KaInt64>(here), KaDb::kSeekFromStart);
    return static_cast<KaUInt32>(std::min<KaUInt64>(end > here ? end - here : 0, 0xFFFFFFFFu));
  }
  catch (const KaError&)
  {
    return 65535;
  }
}
} // namespace

// The slot count, the flags and the entries hang on the save version (an override lifts it) and on the
// filer kind, so they are custom steps; the anonymous counter travels only in memory.
template <>
struct KaDbClassDescription<KaDbDictionary>
{
  using Base = KaDbObject;
  using Impl = KaDbDictionaryImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dictDxfRead;

  // Whether a writing filer takes the entries, and their ids as hard owned.
  static void entryForm(const KaDbDictionary* pDict, const KaDbDwgFiler* pFiler, bool& hardIds, bool& withEntries)
  {
    const KaDb::FilerType type = pFiler->filerType();
    const bool hard = Impl::getImpl(pDict)->isHard();
    // In a file even a hard dictionary writes its entry ids as soft owned, and dwgInEntries
    // expects them so; the hardness travels as a flag in a step of its own.
    hardIds = type != KaDb::kFileFiler && hard;
    withEntries = true;
    if (type == KaDb::kWblockCloneFiler && !hard)
    {
      // Soft entries go along only when objects are inserted; otherwise the copy starts empty.
      const auto* pClone = dynamic_cast<const KaDbDeepCloneFiler*>(pFiler);
      const KaDbIdMapping* pMapping = pClone ? pClone->idMapping() : nullptr;
      if (!pMapping)
        throw KaError(eInvalidInput, KaString(L"wblock-clone filer without an id mapping"));
      const KaDb::DeepCloneType context = pMapping->deepCloneContext();
      hardIds = context == KaDb::kDcInsert || context == KaDb::kDcInsertCopy;
      withEntries = hardIds;
    }
  }

  static KaResult dwgInSlotCount(KaDbDictionary* pDict, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pDict);
    pImpl->clear();
    // Kept in the record because the flags and the counter are filed between the count and the
    // entries; dwgInEntries picks it up and resets it.
    pImpl->m_dwgSlotCount = pFiler->rdInt32();
    if (pImpl->m_dwgSlotCount < 0)
      throw KaError(eInvalidInput, KaString(L"dictionary slot count"));
    // A file does not carry the counter, so numbering starts again; the in-memory filers listed in
    // kSteps bring their own value in a later step.
    if (pFiler->filerType() == KaDb::kFileFiler)
      pImpl->m_anonymousCounter = 0;
    return eOk;
  }

  static void dwgOutSlotCount(const KaDbDictionary* pDict, KaDbDwgFiler* pFiler)
  {
    bool hardIds = false;
    bool withEntries = true;
    entryForm(pDict, pFiler, hardIds, withEntries);
    // The count must equal the number of slots dwgOutEntries writes, so both ask entryForm. Blanks
    // and erased entries count too: five slots with two blanks give 5, while a soft dictionary
    // wblock-cloned outside an insertion gives 0 and no entries.
    pFiler->wrInt32(withEntries ? static_cast<KaInt32>(Impl::getImpl(pDict)->items().size()) : 0);
  }

  // The marker starts the entries afresh; the groups after it come to KaDbDictionaryImpl::dxfReadData.
  static KaResult dxfInStart(KaDbDictionary* pDict, KaDbDxfFiler*)
  {
    Impl* pImpl = Impl::getImpl(pDict);
    pImpl->m_anonymousCounter = 0;
    pImpl->clear();
    return eOk;
  }

  static KaResult dwgInFlags(KaDbDictionary* pDict, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pDict);
    int maint = 0;
    const int version = pDict->saveVersion(pFiler, &maint);
    if (version > 21)
      pImpl->m_mergeStyle = pFiler->rdInt16();
    // Version 20 has this byte from maintenance release 5 on: at 20 with release 4 nothing is
    // read, at 20 with release 5 or at 21 one byte is. Reading it where it is absent would shift
    // the entries that follow.
    if (version > 19 && (version != 20 || maint > 4))
      pImpl->setDictFlag(kDictTreatElementsAsHard, pFiler->rdUInt8() != 0);
    return eOk;
  }

  static void dwgOutFlags(const KaDbDictionary* pDict, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pDict);
    const int version = pDict->saveVersion(pFiler);
    if (version > 21)
      pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_mergeStyle));
    if (version > 19)
      pFiler->wrUInt8(pImpl->isHard() ? 1 : 0);
  }

  static void dxfOutFlags(const KaDbDictionary* pDict, KaDbDxfFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pDict);
    const int version = pDict->saveVersion(pFiler);
    if (version > 19 && pImpl->isHard())
      pFiler->wrUInt8(280, 1);
    if (version > 21)
      pFiler->wrUInt8Opt(281, static_cast<KaUInt8>(pImpl->m_mergeStyle), 0);
  }

  static KaResult dwgInEntries(KaDbDictionary* pDict, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pDict);
    const KaDb::FilerType type = pFiler->filerType();
    const bool fileFiler = type == KaDb::kFileFiler;
    const KaInt32 count = pImpl->m_dwgSlotCount;
    pImpl->m_dwgSlotCount = 0;
    // Each slot takes at least one unit of the stream: never reserve more than what remains.
    pImpl->items().reserve(std::min(static_cast<KaUInt32>(count), unitsLeft(pFiler)));
    const bool hardIds = !fileFiler && pImpl->isHard();
    // Undo needs erased entries back, and a file read without a controller keeps them as well;
    // otherwise an erased id is dropped and takes no slot.
    const bool keepErased = type == KaDb::kUndoFiler || (fileFiler && !pFiler->controller());
    for (KaInt32 i = 0; i < count; ++i)
    {
      KaString key = pFiler->rdString();
      const KaDbObjectId id = hardIds ? pFiler->rdHardOwnershipId() : pFiler->rdSoftOwnershipId();
      if (fileFiler)
        key = pImpl->anonymousKey(key);
      if (!id.isNull())
      {
        // push_back does not look for the key's place but marks the index stale, so a long
        // dictionary is sorted once, at the first lookup, and not entry by entry.
        if (keepErased || !id.isErased())
          pImpl->push_back(KaDbDictItem(key, id));
      }
      else if (!fileFiler)
        pImpl->items().append(KaDbDictItem());
    }
    return eOk;
  }

  static void dwgOutEntries(const KaDbDictionary* pDict, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pDict);
    const KaDb::FilerType type = pFiler->filerType();
    bool hardIds = false;
    bool withEntries = true;
    entryForm(pDict, pFiler, hardIds, withEntries);
    const KaDbDictionaryImpl::ItemArray& items = pImpl->items();
    const KaUInt32 written = withEntries ? items.size() : 0;
    for (KaUInt32 i = 0; i < written; ++i)
    {
      const KaDbDictItem& item = items[i];
      // An erased entry still takes its slot, as an empty key and a null id, because the count has
      // already been written: A, erased B, C goes out as A, blank, C. The undo filer gets B in
      // full.
      const bool keep = type == KaDb::kUndoFiler || !item.isErased();
      pFiler->wrString(keep ? item.key : KaString());
      const KaDbObjectId id = keep ? item.id : KaDbObjectId();
      if (hardIds)
        pFiler->wrHardOwnershipId(id);
      else
        pFiler->wrSoftOwnershipId(id);
    }
  }

  static void dxfOutEntries(const KaDbDictionary* pDict, KaDbDxfFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pDict);
    const bool hard = pImpl->isHard();
    pImpl->sort();
    for (KaUInt32 slot : pImpl->index())
    {
      const KaDbDictItem& item = pImpl->items()[slot];
      // Entries can be passed over here without a blank, since DXF files no count ahead of them.
      if (item.isErased() || pFiler->leavesOut(item.id))
        continue;
      pFiler->wrName(3, item.key);
      pFiler->wrObjectId(hard || isAlwaysHardKey(item.key) ? 360 : 350, item.id);
    }
  }

  // dwgInEntries needs the count and, for the kind of id to read, the hard flag, so both steps
  // stand before it.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbDictionary"),
      kaCustom<KaDbDictionary>("slot count", dwgInSlotCount, dwgOutSlotCount, dxfInStart, nullptr),
      kaCustom<KaDbDictionary>("merge style and hard flag", dwgInFlags, dwgOutFlags, nullptr, dxfOutFlags),
      kaField<&Impl::m_anonymousCounter, 0, KaDbDwgOp::kInt32>(
          "anonymousCounter", 0,
          kaFilers({KaDb::kCopyFiler, KaDb::kUndoFiler, KaDb::kBagFiler, KaDb::kIdXlateFiler, KaDb::kPageFiler,
                    KaDb::kDeepCloneFiler, KaDb::kIdFiler, KaDb::kPurgeFiler, KaDb::kWblockCloneFiler})),
      kaCustom<KaDbDictionary>("entries", dwgInEntries, dwgOutEntries, nullptr, dxfOutEntries));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

// The entries' groups, and the flags', count wherever they come, as they always did.
int KaDbDictionaryImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  switch (groupCode)
  {
  case 3:
    // The key waits here until the id group that follows turns it into an entry.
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
    // Both codes make the same kind of entry; whether the dictionary is hard is set by group 280
    // and not by the code of its ids.
    push_back(KaDbDictItem(m_dxfKey, pFiler->rdObjectId()));
    break;
  default:
    return kadbDescribedDxfReadData<KaDbDictionary>(this, pFilerData, groupCode, pData);
  }
  return 0;
}

static const KaRxClassBinding s_kaDbDictionaryBinding(L"KaDbDictionary", nullptr, &KaDbDictionary::pseudoConstructor);

KaRxClass* KaDbDictionary::desc()
{
  return g_kaDbRegistredDwgClasses[kDictionaryType];
}

KaRxClass* KaDbDictionary::isA() const
{
  return desc();
}

KaRxObject* KaDbDictionary::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDictionary, KaDbObject>(this, pClass);
}

KaRxObjectPtr KaDbDictionary::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDictionary), kKaRxObjAttach);
}

KaSmartPtr<KaDbDictionary> KaDbDictionary::cast(const KaRxObject* pObject)
{
  if (!pObject || !desc())
    return KaSmartPtr<KaDbDictionary>();
  return KaSmartPtr<KaDbDictionary>(static_cast<KaDbDictionary*>(pObject->queryX(desc())), kKaRxObjAttach);
}

KaSmartPtr<KaDbDictionary> KaDbDictionary::createObject()
{
  if (!desc())
    throw KaError(eNotInitializedYet, KaString(L"KaDbDictionary is not loaded"));
  return KaSmartPtr<KaDbDictionary>(desc()->create());
}

KaDbDictionary::KaDbDictionary() : KaDbObject(new KaDbDictionaryImpl)
{
  kadbDescribedDefaults<KaDbDictionary>(*dictImpl());
}

KaDbDictionary::KaDbDictionary(KaDbDictionaryImpl* pImpl) : KaDbObject(pImpl) {}

KaDbDictionaryImpl* KaDbDictionary::dictImpl() const
{
  return static_cast<KaDbDictionaryImpl*>(m_pImpl);
}

int KaDbDictionary::saveVersion(const KaDbFiler* pFiler, int* pMaintVer) const
{
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  int version = pFiler->dwgVersion(&maint);
  int maintVer = maint;
  // The override can raise the version but not lower it, and the maintenance release comes from
  // whichever version won. With the filer at 19 and the class at 22 the result is 22, so flags and
  // merge style are filed; with the filer at 25 it stays 25.
  if (hasSaveVersionOverride() && isA())
  {
    int classMaint = 0;
    const int classVersion = isA()->getClassVersion(&classMaint);
    if (version < classVersion)
    {
      version = classVersion;
      maintVer = classMaint;
    }
  }
  if (pMaintVer)
    *pMaintVer = maintVer;
  return version;
}

KaDbDwgFiler* KaDbDictionary::beginChange()
{
  if (!isWriteEnabled())
    assertWriteEnabled(false, false); // throws the not-open-for-write error
  if (!m_pImpl->m_id.isNull() && m_pImpl->database())
    KaDbUndoRecording(m_pImpl->database()).forceOutput(true);
  assertWriteEnabled(false, true);
  KaDbDwgFiler* pFiler = undoFiler();
  // A change made without an undo filer leaves no record, so index positions in earlier records
  // may no longer fit. The flag makes restoreEntry append the entry and leave its place to the
  // next sort.
  if (!pFiler)
    dictImpl()->setDictFlag(kDictSeparatedPartialUndo, true);
  return pFiler;
}

KaDbObjectPtr KaDbDictionary::getAt(const wchar_t* key, KaDb::OpenMode mode) const
{
  const KaDbObjectId id = getAt(KaString(key));
  return id.isNull() ? KaDbObjectPtr() : id.openObject(mode, false);
}

KaDbObjectId KaDbDictionary::getAt(const KaString& key, KaResult* pResult) const
{
  assertReadEnabled();
  KaDbDictionaryImpl* pImpl = dictImpl();
  KaUInt32 position = 0;
  if (!pImpl->find(key, position))
  {
    if (pResult)
      *pResult = eKeyNotFound;
    return KaDbObjectId();
  }
  if (pResult)
    *pResult = eOk;
  return pImpl->items()[pImpl->index()[position]].id;
}

KaString KaDbDictionary::nameAt(const KaDbObjectId& id) const
{
  assertReadEnabled();
  // Goes by insertion order, whereas findValue follows the index. If one object was set under "B"
  // and then under "A", nameAt gives "B" while remove by id takes out "A".
  for (const KaDbDictItem& item : dictImpl()->items())
    if (item.id == id)
      return item.key;
  return KaString();
}

bool KaDbDictionary::has(const KaString& key) const
{
  assertReadEnabled();
  KaUInt32 position = 0;
  return dictImpl()->find(key, position);
}

bool KaDbDictionary::has(const KaDbObjectId& id) const
{
  assertReadEnabled();
  KaUInt32 position = 0;
  return dictImpl()->findValue(id, position);
}

KaUInt32 KaDbDictionary::numEntries() const
{
  assertReadEnabled();
  // Blanks are not in the index and so not counted, but an entry whose object is erased counts
  // until it is removed.
  return dictImpl()->index().size();
}

KaDbObjectId KaDbDictionary::setAt(const KaString& key, KaDbObject* pObject)
{
  if (!pObject)
    throw KaError(eNullEntityPointer);
  assertWriteEnabled(false, false);
  KaDbDictionaryImpl* pImpl = dictImpl();
  // A new object joins the database with this dictionary as its owner, which gives it the id to be
  // stored; a resident one just changes owner. A dictionary outside a database can therefore take
  // resident objects only.
  if (!pObject->isPersistent())
  {
    if (!pImpl->database())
      throw KaError(eNotInDatabase);
    pImpl->database()->addKaDbObject(pObject, pImpl->m_id);
  }
  else
    pObject->setOwnerId(pImpl->m_id);
  // An empty key is handled as "*". The stored key is settled before setAtKey, which takes it
  // literally so that undo can pass a recorded key.
  const KaString storedKey = pImpl->anonymousKey(key.isEmpty() ? KaString(L"*") : key);
  return setAtKey(storedKey, pObject);
}

KaDbObjectId KaDbDictionary::setAtKey(const KaString& key, KaDbObject* pObject)
{
  KaDbDictionaryImpl* pImpl = dictImpl();
  KaDbDwgFiler* pUndo = beginChange();
  const KaDbObjectId id = pObject->objectId();
  KaUInt32 position = 0;
  if (!pImpl->find(key, position))
  {
    if (pUndo)
    {
      writeOpcode(pUndo, kUndoAdded);
      pUndo->wrString(key);
    }
    // On a miss find has left the position of the first greater key, so inserting there keeps the
    // index in order without a new sort.
    pImpl->insert(KaDbDictItem(key, id), position);
  }
  else
  {
    KaDbDictItem& item = pImpl->items()[pImpl->index()[position]];
    const KaDbObjectId oldId = item.id;
    // Setting the same object again under its key writes no record and erases nothing.
    if (oldId != id)
    {
      if (pUndo)
      {
        writeOpcode(pUndo, kUndoReplaced);
        pUndo->wrString(item.key);
        pUndo->wrHardPointerId(oldId);
      }
      // The new id goes in before the old object is erased: erasing notifies erased(), which looks
      // the old id up and would otherwise remove this very entry.
      item.id = id;
      // A damaged drawing's entry may name the dictionary itself or one of its owners: that one is only
      // taken out, erasing it would take this dictionary with it.
      const bool ownsThis = KaDbOwnershipWalk::isSelfOrOwner(oldId, pImpl->m_id);
      if (KaDbObjectPtr pOld = ownsThis ? KaDbObjectPtr() : oldId.openObject(KaDb::kForWrite, false); !pOld.isNull())
        pOld->erase(true);
    }
  }
  // Without an id there is nothing to register as reactor; subClose makes up for it once the
  // dictionary has one.
  if (!pImpl->m_id.isNull())
    pObject->addPersistentReactor(pImpl->m_id);
  return id;
}

void KaDbDictionary::removeAtIndex(KaUInt32 indexPosition)
{
  KaDbDictionaryImpl* pImpl = dictImpl();
  KaDbDwgFiler* pUndo = beginChange();
  const KaUInt32 slot = pImpl->index()[indexPosition];
  const KaDbDictItem item = pImpl->items()[slot];
  if (pUndo)
  {
    writeOpcode(pUndo, kUndoRemoved);
    pUndo->wrString(item.key);
    pUndo->wrHardPointerId(item.id);
    // Slot, index position and slot count let restoreEntry put the entry back exactly where it
    // was, in insertion order as well as in key order.
    pUndo->wrInt32(static_cast<KaInt32>(slot));
    pUndo->wrInt32(static_cast<KaInt32>(indexPosition));
    pUndo->wrInt32(static_cast<KaInt32>(pImpl->items().size()));
  }
  // The slot is blanked, not taken out, because the index holds slot numbers. Removing B from A,
  // B, C leaves A, blank, C and the index 0, 2. The object itself is neither erased nor given
  // another owner.
  pImpl->items()[slot] = KaDbDictItem();
  pImpl->index().removeAt(indexPosition);
}

KaDbObjectId KaDbDictionary::remove(const KaString& key)
{
  // Read access is enough for a miss, which returns a null id; beginChange demands write access
  // once there is something to remove.
  assertReadEnabled();
  KaDbDictionaryImpl* pImpl = dictImpl();
  KaUInt32 position = 0;
  if (!pImpl->find(key, position))
    return KaDbObjectId();
  const KaDbObjectId id = pImpl->items()[pImpl->index()[position]].id;
  removeAtIndex(position);
  return id;
}

void KaDbDictionary::remove(const KaDbObjectId& id)
{
  assertReadEnabled();
  KaUInt32 position = 0;
  // Takes out one entry, the first in index order; a second key for the same object stays.
  if (dictImpl()->findValue(id, position))
    removeAtIndex(position);
}

bool KaDbDictionary::setName(const KaString& oldKey, const KaString& newKey)
{
  if (newKey.isEmpty())
    return false;
  assertWriteEnabled(false, false);
  return renameKey(oldKey, dictImpl()->anonymousKey(newKey));
}

bool KaDbDictionary::renameKey(const KaString& oldKey, const KaString& newKey)
{
  KaDbDictionaryImpl* pImpl = dictImpl();
  KaDbDwgFiler* pUndo = beginChange();
  KaUInt32 position = 0;
  if (!pImpl->find(oldKey, position))
    return false;
  // Copied before resetKey overwrites it, so the record holds the key as it was stored and not as
  // the caller passed it.
  const KaString storedOld = pImpl->items()[pImpl->index()[position]].key;
  // Fails when another entry has the new key; resetKey has then put the index back as it was. That
  // is why the record is written after the change here, not before it.
  if (!pImpl->resetKey(oldKey, newKey))
    return false;
  if (pUndo)
  {
    writeOpcode(pUndo, kUndoRenamed);
    pUndo->wrString(storedOld);
    pUndo->wrString(newKey);
  }
  return true;
}

bool KaDbDictionary::isTreatElementsAsHard() const
{
  assertReadEnabled();
  return dictImpl()->isHard();
}

void KaDbDictionary::setTreatElementsAsHard(bool hard)
{
  assertWriteEnabled(true, true);
  dictImpl()->setDictFlag(kDictTreatElementsAsHard, hard);
}

int KaDbDictionary::mergeStyle() const
{
  return dictImpl()->m_mergeStyle;
}

void KaDbDictionary::setMergeStyle(KaDb::DuplicateRecordCloning style)
{
  dictImpl()->m_mergeStyle = style;
}

KaDbDictionaryIteratorPtr KaDbDictionary::newIterator(KaRx::DictIterType type) const
{
  assertReadEnabled();
  KaDbDictionaryImpl* pImpl = dictImpl();
  switch (type)
  {
  // Sorted iteration walks the index and needs it in order first. The other two walk the slots in
  // insertion order, forwards or backwards, and need no sort.
  case KaRx::kDictSorted:
    pImpl->sort();
    return KaRxObjectImpl<KaDbDictionaryIteratorImpl<KaDbDictionaryImpl>, KaDbDictionaryIterator>::createObject(
        this, pImpl, 1, true);
  case KaRx::kDictCollated:
  case KaRx::kDictReversed:
    return KaRxObjectImpl<KaDbDictionaryIteratorImpl<KaDbDictionaryImpl::ItemArray>,
                          KaDbDictionaryIterator>::createObject(this, &pImpl->items(),
                                                                type == KaRx::kDictCollated ? 1 : -1, true);
  default:
    return KaDbDictionaryIteratorPtr();
  }
}

KaString KaDbDictionary::suggestName(const KaString& name, int maxLength) const
{
  assertReadEnabled();
  const int length = name.getLength();
  // The base is the part between the last folder separator and the last dot:
  // "C:\plans\site.v2.dwg" gives "site.v2". In "a.b\c" the dot lies before the separator, so the
  // base is "c".
  const int start = std::max(name.reverseFind(L'\\'), name.reverseFind(L'/')) + 1;
  int end = name.reverseFind(L'.');
  if (end < start)
    end = length; // no extension after the last folder separator
  const KaString base = name.mid(start, std::max(0, std::min(end - start, maxLength)));
  if (!has(base))
    return base;
  for (int n = 1;; ++n)
  {
    KaString suffix;
    suffix.format(L"_%d", n);
    // Ends the search when the number alone no longer fits: with maxLength 2, "_9" is the last one
    // tried and "_10" gives the empty string.
    if (suffix.getLength() > maxLength)
      return KaString();
    KaString candidate;
    if (base.getLength() + suffix.getLength() <= maxLength)
      candidate = base + suffix;
    else
      candidate = base.left(std::max(0, base.getLength() - suffix.getLength())) + suffix;
    if (!has(candidate))
      return candidate;
  }
}

KaResult KaDbDictionary::subClose()
{
  const KaResult res = KaDbObject::subClose();
  KaDbDictionaryImpl* pImpl = dictImpl();
  KaDbDatabase* pDb = pImpl->database();
  if (!isNewObject() || !pDb || pImpl->m_id.isNull() || pDb->isDatabaseLoading() || isUndoing() ||
      isKaDbObjectIdsInFlux() || pImpl->items().empty())
    return res;
  // Filled before it had an id: take over the entries now.
  std::vector<KaDbObjectId> erased;
  std::vector<KaDbObjectId> live;
  // The ids are collected before anything is changed, because remove blanks slots in the very
  // array walked here.
  for (const KaDbDictItem& item : pImpl->items())
  {
    if (item.isBlank())
      continue;
    (item.isErased() ? erased : live).push_back(item.id);
  }
  for (const KaDbObjectId& id : erased)
    remove(id);
  // These entries missed their reactor in setAtKey while the dictionary had no id. One that cannot
  // be opened for write is passed over.
  for (const KaDbObjectId& id : live)
    if (KaDbObjectPtr pEntry = id.openObject(KaDb::kForWrite, false); !pEntry.isNull())
      pEntry->addPersistentReactor(pImpl->m_id);
  return res;
}

void KaDbDictionary::erased(const KaDbObject* pObject, bool erasing)
{
  // Unerasing brings no entry back here, and during undo the dictionary's own records restore its
  // entries, so reacting as well would change them twice.
  if (!erasing || !pObject || pObject->isUndoing())
    return;
  assertNotifyEnabled();
  KaDbObjectId id = KaDbObjectImpl::getImpl(pObject)->m_id;
  KaUInt32 position = 0;
  // Not found is a normal case: setAtKey has already put another id in place of the object it
  // erases.
  if (id.isNull() || !dictImpl()->findValue(id, position))
    return;
  // Opened only to be told; the removal needs it open for write.
  KaDbObjectPtr pSelf;
  if (!isWriteEnabled() && m_pImpl->m_id.openObject(pSelf, KaDb::kForWrite, true) != eOk)
    return;
  // The position found above still holds, as nothing has touched the index since, and pSelf lives
  // until the removal is done.
  removeAtIndex(position);
}

void KaDbDictionary::goodbye(const KaDbObject*)
{
  assertNotifyEnabled();
}

void KaDbDictionary::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDictionary::dwgInFields(KaDbDwgFiler* pFiler)
{
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDictionary::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbDictionary::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled(true, true);
  KaDbDictionaryImpl* pImpl = dictImpl();
  // The common reading hands every group it does not know to the record's dxfReadData.
  pImpl->m_dxfKey = KaString();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // Cleared before and after reading, so that a key left without an id cannot name an entry in a
  // later reading.
  pImpl->m_dxfKey = KaString();
  return res;
}

void KaDbDictionary::restoreEntry(KaDbDwgFiler* pFiler)
{
  KaDbDictionaryImpl* pImpl = dictImpl();
  const KaString key = pFiler->rdString();
  const KaDbObjectId id = pFiler->rdHardPointerId();
  const KaInt32 slot = pFiler->rdInt32();
  const KaInt32 indexPosition = pFiler->rdInt32();
  const KaInt32 count = pFiler->rdInt32();
  // The slot must lie inside the recorded count, since the array is grown to that count below and
  // then written at the slot. An index position that is too large is allowed; it is dealt with at
  // the insertion.
  if (slot < 0 || indexPosition < 0 || count < 0 || slot >= count)
    throw KaError(eInvalidInput, KaString(L"dictionary undo record"));
  KaDbDwgFiler* pUndo = beginChange();
  if (pUndo)
  {
    // Recorded as an addition, so that taking this undo back removes the entry by its key.
    writeOpcode(pUndo, kUndoAdded);
    pUndo->wrString(key);
  }
  KaDbDictionaryImpl::ItemArray& items = pImpl->items();
  KaDbDictionaryImpl::IndexArray& index = pImpl->index();
  const KaUInt32 uslot = static_cast<KaUInt32>(slot);
  if (id.isErased() && id.objectLeftOnDisk())
  {
    // The old slot is used only if the array still has the recorded length and the slot is blank;
    // otherwise the entry is set by key, and the recorded index position is not used in either
    // case.
    if (uslot < items.size() && items.size() == static_cast<KaUInt32>(count) && items[uslot].isBlank())
    {
      items[uslot] = KaDbDictItem(key, id);
      KaUInt32 position = 0;
      pImpl->find(key, position);
      index.insertAt(position, uslot);
    }
    else
      pImpl->set(key, id);
    return;
  }
  // The array may be shorter than when the entry was removed. For slot 4 of 5 with three slots
  // left, two blanks are added and the entry goes into the last.
  while (items.size() < static_cast<KaUInt32>(count))
    items.append(KaDbDictItem());
  items[uslot] = KaDbDictItem(key, id);
  const bool separated = (pImpl->m_dictFlags & kDictSeparatedPartialUndo) != 0;
  // The recorded position is trusted as long as no change went unrecorded; otherwise the slot is
  // appended and the index marked stale, so the next find sorts it.
  if (!separated && static_cast<KaUInt32>(indexPosition) <= index.size())
    index.insertAt(static_cast<KaUInt32>(indexPosition), uslot);
  else
  {
    index.append(uslot);
    pImpl->setSorted(false);
  }
}

void KaDbDictionary::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  if (pClass != KaDbDictionary::desc())
  {
    KaDbObject::applyPartialUndo(pFiler, pClass);
    return;
  }
  switch (pFiler->rdInt16())
  {
  case kUndoAdded:
    // Taking back an addition removes the entry alone; the object is not erased here.
    remove(pFiler->rdString());
    break;
  case kUndoReplaced:
  {
    const KaString key = pFiler->rdString();
    const KaDbObjectId oldId = pFiler->rdHardPointerId();
    // The old object was erased when it was replaced, so it has to be opened even in that state.
    // setAtKey then records the present entry as replaced and erases its object, which makes the
    // step reversible.
    KaDbObjectPtr pOld = oldId.safeOpenObject(KaDb::kForWrite, true);
    pOld->setOwnerId(m_pImpl->m_id);
    // The key as recorded: replay must not draw a new anonymous number.
    setAtKey(key, pOld.get());
    break;
  }
  case kUndoRemoved:
    restoreEntry(pFiler);
    break;
  case kUndoRenamed:
  {
    const KaString oldKey = pFiler->rdString();
    const KaString newKey = pFiler->rdString();
    // The arguments are swapped on purpose: the entry now bears the new key and gets the old one
    // back.
    renameKey(newKey, oldKey);
    break;
  }
  default:
    break; // not a record of this class
  }
}
