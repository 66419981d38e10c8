#ifndef KA_DB_OBJECT_H
#define KA_DB_OBJECT_H

#include "KaDbObjectId.h"
#include "KaDbObjectImpl.h"
#include "KaGiDrawable.h"
#include "KaResBuf.h"
#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbDwgFiler;
class KaDbDxfFiler;
class KaDbFiler;
class KaDbAuditInfo;
class KaDbObjectReactor;
class KaGsCache;
class KaDbXrecord;
class KaDbField;
class KaDbIdMapping;
class KaDbIdPair;
class KaGeMatrix3d;

// Base of every object that lives in a drawing database. All state is in the implementation record.
class KA_EXPORT KaDbObject : public KaGiDrawable
{
public:
  KA_DECLARE_MEMBERS(KaDbObject);

  KaDbObject();
  ~KaDbObject() override;

  // Counting lives in the implementation record; releasing the last opener runs the close.
  void addRef() override;
  void release() override;
  long numRefs() const override;

  // Drawable.
  virtual bool isPersistent() const { return !m_pImpl->m_id.isNull(); }
  virtual KaDbStub* id() const;
  virtual void setGsNode(KaGsCache* pNode);
  virtual KaGsCache* gsNode() const;

  // Identity and ownership.
  KaDbObjectId objectId() const
  {
    assertReadEnabled();
    return m_pImpl->m_id;
  }
  KaDbObjectId ownerId() const;
  virtual void setOwnerId(const KaDbObjectId& ownerId);
  KaDbDatabase* database() const
  {
    assertReadEnabled();
    return m_pImpl->database();
  }
  bool isDBRO() const
  {
    assertReadEnabled();
    return !m_pImpl->m_id.isNull();
  }
  KaDbHandle getDbHandle() const;
  bool isErased() const;
  bool isEraseStatusToggled() const;

  // Open state.
  void assertReadEnabled() const
  {
    if (!m_pImpl->isFlagSet(kObjReadEnabled)) [[unlikely]]
      throwNotOpenForRead();
  }
  void assertNotifyEnabled() const;
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
  void upgradeOpen();
  void downgradeOpen();
  bool isAProxy() const { return m_pImpl->isFlagSet(kObjProxy); }
  bool isKaDbObjectIdsInFlux() const { return m_pImpl->isFlagSet(kObjIdsInFlux); }
  void setKaDbObjectIdsInFlux();
  bool hasSaveVersionOverride() const { return m_pImpl->isFlagSet(kObjSaveVersionOverride); }
  void setHasSaveVersionOverride(bool on) { m_pImpl->setFlag(kObjSaveVersionOverride, on); }
  bool isModified() const { return m_pImpl->isModified(); }
  bool isModifiedGraphics() const { return m_pImpl->isFlagSet(kObjModifiedGraphics); }
  bool isModifiedXData() const { return m_pImpl->isFlagSet(kObjModifiedXData); }
  bool isNewObject() const { return m_pImpl->isFlagSet(kObjNew); }
  bool isNotifyEnabled() const { return m_pImpl->isFlagSet(kObjNotifyEnabled); }
  bool isNotifying() const { return m_pImpl->isFlagSet(kObjNotifying); }
  bool isReadEnabled() const { return m_pImpl->isFlagSet(kObjReadEnabled); }
  bool isUndoing() const { return m_pImpl->isFlagSet(kObjUndoing); }
  bool isWriteEnabled() const { return m_pImpl->isFlagSet(kObjWriteEnabled); }
  bool isReallyClosing() const { return m_pImpl->isReallyClosing(); }
  void disableUndoRecording(bool disable);
  // The database's undo filer while this object's change is to be recorded; 62 when not open for write.
  KaDbDwgFiler* undoFiler();

  // Hooks of derived classes.
  virtual KaResult subOpen(KaDb::OpenMode mode);
  virtual KaResult subClose();
  virtual KaResult subErase(bool erasing);
  virtual void subHandOverTo(KaDbObject* pNewObject);
  virtual void subSwapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict);

  // Erase, hand-over and id swap.
  KaResult erase(bool erasing = true);
  void handOverTo(KaDbObject* pNewObject, bool keepXData = true, bool keepExtDict = true);
  void swapIdWith(const KaDbObjectId& otherId, bool swapXData = false, bool swapExtDict = false);

  // Filing of the common head; derived classes file their own fields after calling these.
  void dwgOut(KaDbDwgFiler* pFiler) const;
  void dwgIn(KaDbDwgFiler* pFiler);
  virtual KaResult dwgInFields(KaDbDwgFiler* pFiler);
  virtual void dwgOutFields(KaDbDwgFiler* pFiler) const;

  // DXF filing: the common groups (handle, reactors, extension dictionary, owner) come first.
  void dxfOut(KaDbDxfFiler* pFiler) const;
  KaResult dxfIn(KaDbDxfFiler* pFiler);
  virtual KaResult dxfInFields(KaDbDxfFiler* pFiler);
  virtual void dxfOutFields(KaDbDxfFiler* pFiler) const;
  virtual KaResult dxfInFields_R12(KaDbDxfFiler* pFiler);
  virtual void dxfOutFields_R12(KaDbDxfFiler* pFiler) const;
  // The class the object is written as; the base answers its own.
  virtual KaRxClass* saveAsClass(KaRxClass* pClass) const { return pClass; }

  // Conversion for older file versions. An object that carries the save-version override is written
  // in its class's version when the filer's is older.
  virtual KaDb::DwgVersion getObjectSaveVersion(const KaDbFiler* pFiler, KaDb::MaintReleaseVer* pMaint = nullptr) const;
  // A class that an older version cannot hold returns (or names) the object it is saved as.
  virtual KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                  bool& exchangeXData);
  virtual KaSmartPtr<KaDbObject> decomposeForSave(KaDb::SaveType saveType, KaDb::DwgVersion version,
                                                  KaDbObjectId& replacementId, bool& exchangeXData);
  void convertForSave(KaDb::DwgVersion version);
  // Runs the record's load conversion once per object.
  virtual void composeForLoad(KaDb::SaveType saveType, KaDb::DwgVersion version, KaDbAuditInfo* pAuditInfo);
  virtual void audit(KaDbAuditInfo* pAuditInfo);
  // The extension dictionary: null when not resident or when the recorded one is erased.
  KaDbObjectId extensionDictionary() const;
  // Creates the dictionary, or revives an erased one emptied; 122 when not resident.
  void createExtensionDictionary();
  // Erases an empty extension dictionary; false when it still has entries.
  bool releaseExtensionDictionary();
  // The xrecord under the key in the extension dictionary, open for write; made when missing.
  KaSmartPtr<KaDbXrecord> createXrecord(const KaString& key,
                                        KaDb::DuplicateRecordCloning style = KaDb::kDrcIgnore);

  // Extended data: chains led by a group-1001 item per application.
  virtual KaResBufPtr xData(const wchar_t* appName = nullptr) const;
  virtual KaResBufPtr xData(const KaString& appName) const;
  virtual void setXData(const KaResBuf* pChain);
  bool hasXData(const wchar_t* appName) const;
  // Bytes kept in an xrecord of the extension dictionary under the key, in chunks of 127 (group 310).
  KaResult setBinaryData(const KaString& key, const KaBinaryData& data);
  KaResult getBinaryData(const KaString& key, KaBinaryData& data) const;
  // Moves the geometric values of the extended data (1011 to 1013, 1041, 1042) with the object.
  void xDataTransformBy(const KaGeMatrix3d& xform);

  // Replay of a partial undo record of this class.
  virtual void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass);

  // Reactors.
  void addReactor(KaDbObjectReactor* pReactor) const;
  void removeReactor(KaDbObjectReactor* pReactor) const;
  virtual void addPersistentReactor(const KaDbObjectId& reactorId);
  virtual void removePersistentReactor(const KaDbObjectId& reactorId);
  bool hasPersistentReactor(const KaDbObjectId& reactorId) const;
  KaDbObjectIdArray getPersistentReactors() const;
  KaDbObjectReactorArray getTransientReactors() const;
  virtual void recvPropagateModify(const KaDbObject* pSubObject);
  virtual void xmitPropagateModify() const;

  // Notifications to an object that is a persistent reactor of another.
  virtual void copied(const KaDbObject* pObject, const KaDbObject* pNewObject) {}
  virtual void erased(const KaDbObject* pObject, bool erasing) {}
  virtual void goodbye(const KaDbObject* pObject) {}
  virtual void openedForModify(const KaDbObject* pObject) {}
  virtual void modified(const KaDbObject* pObject) {}
  virtual void subObjModified(const KaDbObject* pObject, const KaDbObject* pSubObject) {}
  virtual void modifyUndone(const KaDbObject* pObject) {}
  virtual void modifiedXData(const KaDbObject* pObject) {}
  virtual void unappended(const KaDbObject* pObject) {}
  virtual void reappended(const KaDbObject* pObject) {}
  virtual void objectClosed(const KaDbObjectId& objectId) {}
  virtual void modifiedGraphics(const KaDbObject* pObject) {}

  virtual int mergeStyle() const { return 1; }

  // ---- Overrules, class ids, clones ----
  // The first applicable properties overrule answers, else subGetClassID.
  virtual KaResult getClassID(KaString* pClassId) const;
  // No class of the core has a class id: 3, and the output is not written.
  virtual KaResult subGetClassID(KaString* pClassId) const;
  // A plain persistent object gives no drawable of its own.
  virtual KaGiDrawable* drawable() { return nullptr; }
  // The first applicable object overrule answers, else the sub-operation; the database object itself
  // is never overruled.
  KaSmartPtr<KaDbObject> deepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary = true) const;
  KaSmartPtr<KaDbObject> wblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary = true) const;
  virtual KaSmartPtr<KaDbObject> subDeepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const;
  virtual KaSmartPtr<KaDbObject> subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const;
  // A primary clone takes the owner's id, or its own database's id when there is no owner.
  static void setOwnerToPrimaryClone(bool isPrimary, KaDbObject* pClone, const KaDbObject* pOwner);
  // Called on a clone, open for write, with its mapping entry and its new owner, which must be a
  // dictionary (187). The clone joins it under its source's key; on a duplicate key the mapping's
  // duplicate-record rule decides, and the entry is stored.
  virtual void appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping);

  // The state of an object of exactly this class (39 otherwise); this object keeps its identity,
  // owner and persistent reactors.
  void copyFrom(const KaRxObject* pSource) override;
  // As copyFrom, from an object of this class or one derived from it.
  virtual void copyMeFrom(const KaDbObject* pSource);

  // ---- Fields ----
  // A resident object keeps its fields in "ACAD_FIELD" of its extension dictionary; before it joins a
  // database they are held in memory and moved there when it is added.
  bool hasFields() const;
  KaDbObjectId getFieldDictionary() const;
  KaSmartPtr<KaDbObject> getFieldDictionary(KaDb::OpenMode mode) const;
  // Null for a field held in memory by an object that is not yet in a database.
  KaDbObjectId getField(const KaString& name) const;
  KaSmartPtr<KaDbObject> getField(const KaString& name, KaDb::OpenMode mode) const;
  // The field's id; null while the field is not database-resident.
  virtual KaDbObjectId setField(const KaString& name, KaDbField* pField);
  virtual KaResult removeField(const KaDbObjectId& fieldId);
  // The removed field's id; null when there was none or it was held in memory.
  virtual KaDbObjectId removeField(const KaString& name);

protected:
  explicit KaDbObject(KaDbObjectImpl* pImpl);

private:
  [[noreturn, gnu::cold]] void throwNotOpenForRead() const;

  friend class KaDbObjectImpl;
  friend class KaDbSystemInternals;
  template <class T, class I>
  friend class KaObjectWithImpl;

protected:
  KaDbObjectImpl* m_pImpl;
};

inline KaDbObjectImpl* KaDbObjectImpl::getImpl(const KaDbObject* pObject)
{
  return pObject ? pObject->m_pImpl : nullptr;
}

using KaDbObjectPtr = KaSmartPtr<KaDbObject>;

// Translates the object references in an object's extended data after a clone; 420 for a null object.
KA_EXPORT void kadbTranslateXData(KaDbObject* pObject, KaDbIdMapping& mapping);
// The object's extended data alone, written into a DXF filer.
KA_EXPORT void kadbDxfOutXData(KaDbDxfFiler* pFiler, const KaDbObject* pObject);

// ---- Proxies and transactions ----
// Opens the object for write and, when it is a proxy, lets the file module turn it back into an
// object of its real class; the open's or the module's result.
KA_EXPORT KaResult kadbResurrectMeNow(const KaDbObjectId& id);
// Restores the object as it was when first changed in the current transaction, when differential
// undo is on and its database records undo.
KA_EXPORT void kadbDiscardChanges(KaDbObject* pObject);

#endif
