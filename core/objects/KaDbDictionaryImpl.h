#ifndef KA_DB_DICTIONARY_IMPL_H
#define KA_DB_DICTIONARY_IMPL_H

#include "KaBaseDictionaryImpl.h"
#include "KaDbDictItem.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbDictionary;

// Bits of a dictionary's own flag byte.
enum KaDbDictionaryFlags : KaUInt8
{
  kDictTreatElementsAsHard = 0x1,
  // A change to the entries happened while no undo filer recorded; slot positions may then no longer
  // match recorded ones.
  kDictSeparatedPartialUndo = 0x2,
};

// The state of a dictionary: the keyed container first, then the common object record.
class KA_EXPORT KaDbDictionaryImpl : public KaBaseDictionaryImpl<KaString, KaDbObjectId, KaString::lessnocase, KaDbDictItem>,
                                     public KaDbObjectImpl
{
public:
  KaDbDictionaryImpl();

  static KaDbDictionaryImpl* getImpl(const KaDbDictionary* pDictionary);

  // The id in a slot; false when the slot number is not below the slot count (a blank gives null).
  static bool getByIndex(const KaDbDictionary* pDictionary, KaUInt32 slot, KaDbObjectId& id);
  static void clearItems(KaDbDictionary* pDictionary);
  // Turns every keyed entry whose object is erased into a blank slot.
  void cleanErasedItems();

  bool isHard() const { return (m_dictFlags & kDictTreatElementsAsHard) != 0; }
  void setDictFlag(KaUInt8 bit, bool on) { m_dictFlags = on ? (m_dictFlags | bit) : (m_dictFlags & ~bit); }

  // A key starting with '*' becomes "*A<n>" with the counter incremented first.
  KaString anonymousKey(const KaString& key);

  // Older versions: the entries are converted after the dictionary, keys shortened on save and restored
  // on load, and the hard flag of R13 kept in extended data.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbObjectImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void audit(KaDbAuditInfo* pAudit) override;
  void ownedIds(KaDbObjectIdArray& owned) const override;
  // The key as a version up to R14 holds it: at most 31 characters, upper case, no blanks.
  static KaString oldStyleKey(const KaString& key);
  // Entries that lead back to this dictionary (itself, or an owner at any depth) are reported and, when
  // the audit fixes, removed.
  void auditOwnershipCycles(KaDbAuditInfo* pAudit);
  // Empties the slot and drops it from the key index.
  void blankSlot(KaUInt32 slot);

  // The dictionary's own DXF groups, handed over by the common reading.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_mergeStyle = 1;
  KaInt32 m_anonymousCounter = 0;
  KaUInt8 m_dictFlags = 0;

  // Transient state of a DXF reading: the key of the next entry and the subclass last announced.
  KaString m_dxfKey;
  KaDbDxfReadState m_dictDxfRead;
  // Transient state of a DWG reading: the slot count read ahead of the entries.
  KaInt32 m_dwgSlotCount = 0;
};

#endif
