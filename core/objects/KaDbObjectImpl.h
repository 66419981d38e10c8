#ifndef KA_DB_OBJECT_IMPL_H
#define KA_DB_OBJECT_IMPL_H

#include "KaDbXDataLayer.h"

#include <vector>

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaDbObjectId.h"
#include "KaObjectsAllocator.h"
#include "KaRefCounter.h"
#include "KaRxOverrule.h"

#include <cstdint>
#include <optional>

class KaDbDictionary;
class KaDbDatabase;
class KaDbDwgFiler;
class KaDbObject;
class KaDbObjectReactor;
class KaGsCache;
class KaEntityContainer;
class KaDbDxfFiler;
class KaResBuf;
class KaXData;
class KaDbObjectOverrule;
class KaDbAuditInfo;
template <class T>
class KaSmartPtr;

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;
using KaDbObjectReactorArray = KaArray<KaSmartPtr<KaDbObjectReactor>, KaObjectsAllocator<KaSmartPtr<KaDbObjectReactor>>>;

// Bits of the flag word of an object's implementation record.
enum KaDbObjectImplFlags : KaUInt32
{
  kObjProxy = 0x1,
  kObjIdsInFlux = 0x2,
  kObjDiffUndoEnabled = 0x8,
  kObjDiffUndoSaved = 0x10,
  kObjHasDsData = 0x20,
  kObjSaveVersionOverride = 0x40,
  kObjModifiedGraphics = 0x80,
  kObjModifiedXData = 0x100,
  kObjNew = 0x200,
  kObjNotifyEnabled = 0x400,
  kObjNotifying = 0x800,
  kObjReadEnabled = 0x1000,
  kObjUndoing = 0x2000,
  kObjWriteEnabled = 0x4000,
  kObjErasedAtOpening = 0x8000,
  kObjTransactionResident = 0x10000,
  kObjModifiedItself = 0x20000,
  kObjUndoAppend = 0x40000,
  // Without a side record, the transaction depths -1, 0 and 1 (two bits each: 1, 0 and 2); a deeper one
  // makes the side record.
  kObjModifiedDepthBits = 0x180000,
  kObjSavedDepthBits = 0x600000,

  kObjStartFlags = 0x25208,     // open for read and write, new, modified itself, differential undo allowed
  kObjPerOpeningFlags = 0x7FF80, // bits 7 to 18, cleared at close
};

// The state of a persistent object; derived classes derive their records from it.
class KA_EXPORT KaDbObjectImpl
{
public:
  KaDbObjectImpl();
  virtual ~KaDbObjectImpl();
  KaDbObjectImpl(const KaDbObjectImpl&) = delete;
  KaDbObjectImpl& operator=(const KaDbObjectImpl&) = delete;

  // Inline in KaDbObject.h, where the object is complete.
  static inline KaDbObjectImpl* getImpl(const KaDbObject* pObject);

  // Flag word.
  KaUInt32 flags() const { return m_flags; }
  bool isFlagSet(KaUInt32 bits) const { return (m_flags & bits) != 0; }
  void setFlag(KaUInt32 bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
  // Replaces the bits of the mask with those of the values.
  void setFlags(KaUInt32 mask, KaUInt32 values) { m_flags = (m_flags & ~mask) | (values & mask); }

  bool isModified() const { return isFlagSet(kObjModifiedItself | kObjModifiedGraphics); }
  bool isUndoRecordingDisabled() const { return isFlagSet(kObjIdsInFlux) || undoDisabledCount() > 0; }
  bool isReallyClosing() const { return m_nRefCounter == (m_id.isNull() ? 1 : 2); }

  void setOpenMode(KaDb::OpenMode mode);
  KaDb::OpenMode getOpenMode() const;

  // The close protocol once a reference is dropped.
  static void releaseObject(KaDbObject* pObject);

  // Virtual operations of the record.
  virtual void setModified(bool modified);
  virtual KaEntityContainer* entContainer() { return nullptr; }
  virtual bool subErasePermanently() { return true; }
  virtual void recvPropagateModify(KaDbObject* pObject, const KaDbObject* pSubObject) {}
  virtual bool isEntity() const { return false; }
  virtual bool isAnnotative() const { return false; }
  // A group the common DXF reading does not know. kDxfStopReading hands the group back to the filer
  // and ends the common reading, for classes whose own data may hold groups the common reading takes.
  static constexpr int kDxfStopReading = -1;
  virtual int dxfReadData(void* pFiler, int groupCode, void* pData) { return 0; }
  // Symbol tables adapt their names to the system code page after a load; nothing for other objects.
  virtual void convertToSysCodePage() {}

  // The checks of every object: extension dictionary, persistent reactors, then extended data.
  virtual void audit(KaDbAuditInfo* pAudit);
  // The save conversion of the object and then of what it owns, each object once per save (the stub's
  // ownership-checked mark). A walk, not a recursion: a deep drawing keeps its stack, and an ownership
  // cycle of a damaged drawing is converted once and named in a warning.
  void decomposeForSave(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);
  // The object's own part of the save conversion; false when what it owns is not to be converted with
  // it. Records of classes with more to convert call the common part first.
  virtual bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);
  // The object's own part of the load conversion; KaDbObject::composeForLoad walks what it owns.
  virtual void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);
  virtual void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                              KaDbAuditInfo* pAudit)
  {
    composeForLoad(pObject, saveType, version);
  }
  // What the object owns as the core knows it: its extension dictionary (and, for a dictionary, its
  // entries), live objects only.
  virtual void ownedIds(KaDbObjectIdArray& owned) const;
  // True when the object this one owns through id (an entry, the extension dictionary) leads back to
  // this one: an ownership cycle of a damaged drawing. onOwnerLoop keeps, from one call to the next,
  // whether this object's owner links loop back to it.
  bool closesOwnershipCycle(const KaDbObjectId& id, std::optional<bool>& onOwnerLoop) const;
  // The annotative marker some older writers kept in extended data.
  bool isAnnotativeByXdata() const;

  // Senders to the object's transient and persistent reactors.
  void fire_copied(KaDbObject* pObject, const KaDbObject* pNewObject);
  void fire_erased(KaDbObject* pObject, bool erasing);
  void fire_goodbye(KaDbObject* pObject);
  void fire_openedForModify(KaDbObject* pObject);
  void fire_modified(KaDbObject* pObject);
  void fire_modifiedGraphics(KaDbObject* pObject);
  void fire_subObjModified(KaDbObject* pObject, const KaDbObject* pSubObject);
  void fire_modifyUndone(KaDbObject* pObject);
  void fire_modifiedXData(KaDbObject* pObject);
  void fire_unappended(KaDbObject* pObject);
  void fire_reappended(KaDbObject* pObject);
  void fire_objectClosed(const KaDbObjectId& id);
  // What an object that watches another for evaluation hears, through its class's KaDbEvalWatcherPE;
  // nothing for an object without it.
  static void modified(KaDbObject* pObject, const KaDbObject* pWatched);
  static void openedForModify(KaDbObject* pObject, const KaDbObject* pWatched);

  // Partial undo records of the object class.
  static void wrEraseUndo(KaDbDwgFiler* pFiler, bool erasing);
  static void wrAppendUndo(KaDbDwgFiler* pFiler, bool appending);
  static void wrSubObjModifiedUndo(KaDbDwgFiler* pFiler);
  static void wrEraseUndoHistory(KaDbDwgFiler* pFiler, const KaDbObjectId& id, const KaDbObjectId& ownerId, bool erasing);

  // Extended data. A null or empty name asks for all applications.
  virtual KaSmartPtr<KaResBuf> xData(const wchar_t* appName, bool layerNamesAsHandles) const;
  virtual void setXData(const KaResBuf* pChain, bool layerNamesAsHandles, KaUInt16 limit, bool appAsId, bool throwAtLimit);
  bool hasXDataBlock(const wchar_t* appName) const;
  void dwgOutXData(KaDbDwgFiler* pFiler);
  void dwgInXData(KaDbDwgFiler* pFiler);
  virtual void dxfOutXData(KaDbDxfFiler* pFiler);
  // Gives the layers named in it that the layer table does not hold (yet).
  std::vector<KaDbXDataLayer::Unresolved> dxfInXData(KaDbDxfFiler* pFiler, bool clearFirst);
  virtual bool hasXData(int version, int filerType) const;
  // Checks every application block's values; reports, counts and (when fixing) repairs what it finds.
  virtual void auditXData(KaDbAuditInfo* pAudit);
  // The undo record of the whole extended data: opcode 12 and its binary form.
  static void wrXDataUndo(KaDbDwgFiler* pFiler, KaDbObjectImpl* pImpl);
  // An application's values read from a file may be kept below 32768 bytes; otherwise reported.
  static bool verifyXDataSize(KaUInt32 size, KaDbDwgFiler* pDwgFiler, KaDbDxfFiler* pDxfFiler, const KaDbObjectId& id);

  // The extension-dictionary creation behind the object's operation.
  void createExtensionDictionary(KaDbObject* pObject);
  // The recorded extension dictionary opened for write, its owner set back to this object when it names
  // another (reported through the audit, else to the host); null when nothing opens as a dictionary.
  KaSmartPtr<KaDbDictionary> safeXDictionary(KaDbAuditInfo* pAudit);

  // Replaces the old object by a new one under the old one's id.
  static void handOverTo(KaDbObject* pOld, KaDbObject* pNew, bool keepExtendedData, bool keepExtensionDictionary,
                         bool updateSubObjectOwners);

  // ---- Overrules and fields ----
  // The first applicable object overrule; null for the database object itself and, at the cost of
  // one flag test, whenever overruling is off.
  static KaDbObjectOverrule* objectOverrule(const KaDbObject* pObject)
  {
    return KaRxOverrule::s_bIsOverruling ? findObjectOverrule(pObject) : nullptr;
  }
  static KaDbObjectOverrule* findObjectOverrule(const KaDbObject* pObject);
  // Moves the fields held in memory into "ACAD_FIELD" of a new extension dictionary; called when the
  // object joins a database or takes over another's identity.
  void makeDBROFieldDictionary(KaDbObject* pObject);

  // ---- Rarely set parts, kept in a side record made by the first change that sets one ----
  // Nearly every object of a drawing has no reactor, field, graphics node, transaction depth, undo
  // switch, known record size, extended data nor extension dictionary of its own; keeping them apart
  // spares each object's record 56 bytes.
  struct Side
  {
    // The rarely set parts of a derived record's class, owned by the side record: the derived record
    // needs no pointer of its own for them.
    struct Extension
    {
      virtual ~Extension() = default;
    };

    Side() = default;
    ~Side();
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    KaInt32 m_transSavedIn = 0;
    KaInt32 m_transModifiedIn = 0;
    // The size of the object's record in the file it came from (see streamSize).
    KaUInt32 m_streamSize = 0;
    // Undo recording switched off this opening (disableUndoRecording), counted; the database's own
    // switch is read by other threads.
    KaRefCounter m_undoDisabled{0};
    // Fields set while the object is not in a database (counted).
    KaRxObject* m_pFieldDictionary = nullptr;
    KaDbObjectIdArray m_persistentReactors;
    KaDbObjectReactorArray m_transientReactors;
    KaGsCache* m_pGsNode = nullptr;
    KaXData* m_pXData = nullptr;
    // A resident object's extension dictionary.
    KaDbStub* m_pXDictionary = nullptr;
    Extension* m_pExtension = nullptr;
    // The object's database, while the object has a side record (see database()).
    KaDbDatabase* m_pDatabase = nullptr;
  };
  // Null when the object has none.
  Side* side() const
  {
    const std::uintptr_t word = __atomic_load_n(&m_word, __ATOMIC_ACQUIRE);
    if (!(word & kHasSide)) [[likely]]
      return nullptr;
    // Never null: a caller's own test for one folds into the bit's.
    auto* p = reinterpret_cast<Side*>(word - kHasSide);
    if (!p)
      __builtin_unreachable();
    return p;
  }
  Side& sideToWrite() { Side* p = side(); return p ? *p : makeSide(); }

  const KaDbObjectIdArray& persistentReactors() const { const Side* p = side(); return p ? p->m_persistentReactors : noIds(); }
  KaDbObjectIdArray& persistentReactorsToWrite() { return sideToWrite().m_persistentReactors; }
  void clearPersistentReactors();
  void setPersistentReactors(const KaDbObjectIdArray& ids);
  const KaDbObjectReactorArray& transientReactors() const;
  KaDbObjectReactorArray& transientReactorsToWrite() { return sideToWrite().m_transientReactors; }
  bool hasReactors() const
  {
    const Side* p = side();
    return p && !(p->m_transientReactors.empty() && p->m_persistentReactors.empty());
  }

  // The depths of the transactions the object was last modified and saved (for undo) in.
  KaInt32 transSavedIn() const { const Side* p = side(); return p ? p->m_transSavedIn : depthOf(m_flags >> 21); }
  KaInt32 transModifiedIn() const { const Side* p = side(); return p ? p->m_transModifiedIn : depthOf(m_flags >> 19); }
  void setTransDepths(KaInt32 modifiedIn, KaInt32 savedIn);
  void setTransSavedIn(KaInt32 savedIn) { setTransDepths(transModifiedIn(), savedIn); }
  void setTransModifiedIn(KaInt32 modifiedIn) { setTransDepths(modifiedIn, transSavedIn()); }

  // The size of the object's record in the file it came from, when the reader knows it (freed space for
  // an incremental save once the object is erased for good); 0 when not known. A record is far below 4 GB.
  KaUInt32 streamSize() const { const Side* p = side(); return p ? p->m_streamSize : 0; }
  void setStreamSize(KaUInt32 size)
  {
    if (size || side())
      sideToWrite().m_streamSize = size;
  }
  // Undo recording of this opening: each switch off counts, each switch on takes one back.
  void disableUndoRecording(bool disable);
  KaInt32 undoDisabledCount() const { const Side* p = side(); return p ? p->m_undoDisabled : 0; }

  KaGsCache* gsNode() const { const Side* p = side(); return p ? p->m_pGsNode : nullptr; }
  void setGsNode(KaGsCache* pNode);
  KaRxObject* fieldDictionary() const { const Side* p = side(); return p ? p->m_pFieldDictionary : nullptr; }
  // Takes over the reference of pDictionary; the one held before is released.
  void setFieldDictionary(KaRxObject* pDictionary);

  // Extended data: null while the object has none.
  KaXData* xDataRecord() const { const Side* p = side(); return p ? p->m_pXData : nullptr; }
  // Takes over pData (null: none); the record held before is freed.
  void setXDataRecord(KaXData* pData);
  // The record, made empty when missing.
  KaXData& xDataRecordToWrite();
  // Gives up the record without freeing it.
  KaXData* takeXDataRecord();
  // A resident object's extension dictionary; null when there is none.
  // True when the side record holds nothing but the depths a close sets: the close drops it.
  static bool isIdle(const Side& side);
  KaDbStub* xDictionaryStub() const { const Side* p = side(); return p ? p->m_pXDictionary : nullptr; }
  // The derived record's rarely set parts; null while it has none.
  Side::Extension* sideExtension() const { const Side* p = side(); return p ? p->m_pExtension : nullptr; }
  // Takes over pExtension (null: none); the one held before is freed.
  void setSideExtension(Side::Extension* pExtension);
  void setXDictionaryStub(KaDbStub* pStub)
  {
    if (pStub || side())
      sideToWrite().m_pXDictionary = pStub;
  }

  // The database the object was last given (none at first); it stays when the object leaves its id.
  KaDbDatabase* database() const
  {
    const std::uintptr_t word = __atomic_load_n(&m_word, __ATOMIC_ACQUIRE);
    if (!(word & kHasSide)) [[likely]]
      return reinterpret_cast<KaDbDatabase*>(word);
    return reinterpret_cast<const Side*>(word - kHasSide)->m_pDatabase;
  }
  void setDatabase(KaDbDatabase* pDb);

  // Fields in an order that leaves no padding: the record is repeated for every object of a drawing.
  KaRefCounter m_nRefCounter;
  KaUInt32 m_flags = kObjStartFlags;
  KaDbObjectId m_id;

private:
  // The checks of an object's extended data, and of its extension dictionary and persistent reactors: out of
  // line, as nearly every object has none and its audit costs the tests alone.
  [[gnu::noinline]] void auditXDataItems(KaDbAuditInfo* pAudit);
  [[gnu::noinline]] void auditLinks(KaDbAuditInfo* pAudit);
  static KaInt32 depthOf(KaUInt32 bits) { return (bits & 3) == 1 ? -1 : (bits & 3) == 2 ? 1 : 0; }
  static KaUInt32 depthBits(KaInt32 depth) { return depth == -1 ? 1 : depth == 1 ? 2 : 0; }
  static bool depthFitsFlags(KaInt32 depth) { return depth >= -1 && depth <= 1; }
  Side& makeSide();
  // At close: a side record that holds nothing but the depths a close sets goes.
  void dropIdleSide();
  static const KaDbObjectIdArray& noIds();

  // The object's database or, marked by kHasSide, its side record, which then holds the database: nearly
  // every object has no side record, and a word of its own for each would be 8 bytes of every object.
  static constexpr std::uintptr_t kHasSide = 1;
  std::uintptr_t m_word = 0;

  template <class Notify, class PersistentNotify>
  void fire(KaDbObject* pObject, const Notify& notify, const PersistentNotify& persistentNotify);
};

// Records the transaction numbers of an object first modified at a new transaction depth.
KA_EXPORT void kaDbSaveTransactionContext(KaDbObject* pObject);

#endif
