#ifndef KA_DB_DATABASE_H
#define KA_DB_DATABASE_H

#include "KaDbObject.h"

class KaDbAuditInfo;
class KaDbDatabaseImpl;
class KaDbDatabaseReactor;
class KaStreamBuf;
struct KaSecurityParams;
class KaDbHostAppServices;
class KaDbUndoFiler;
class KaDbTransactionReactor;

// The drawing database: the object database of one drawing and the root every object hangs from.
class KA_EXPORT KaDbDatabase : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDatabase);

  KaDbDatabase();
  ~KaDbDatabase() override;

  void addRef() override;
  void release() override;

  KaDbHostAppServices* appServices() const;
  // The undo filer while the database records undo; null otherwise.
  KaDbUndoFiler* undoFiler();

  // Begins a top-level undo step (nothing inside a transaction).
  void startUndoRecord();
  // Undoes the newest step; its replay records into the redo filer. 291 when there is nothing to undo.
  void undo();
  bool hasUndo() const;
  // Replays the newest undone step; nothing when there is none.
  void redo();
  bool hasRedo() const;
  // Undoes steps back to and including the newest mark; nothing inside a transaction.
  void undoBack();
  void clearUndo();
  // Empties the redo filer, which stays attached.
  void clearRedo();
  void setUndoMark();
  bool hasUndoMark() const;
  int getUNDOMARKS() const;
  // Opens (begin) or closes an undo group: a closed group is undone as one step. Groups do not nest.
  void blockUndoRecording(bool begin);
  bool isUndoBlockStarted() const;
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;

  // Nested transactions: each level begins an undo step, so aborting a level undoes back to it.
  // Objects changed inside stay open until the outermost level ends or aborts.
  virtual void startTransaction();
  // Announces the changes of the objects held by the transaction now; false when there was nothing.
  virtual bool flushAllTransactedChanges();
  virtual int endTransaction();
  virtual int abortTransaction();
  virtual int numActiveTransactions();
  virtual void addTransactionReactor(KaDbTransactionReactor* pReactor);
  virtual void removeTransactionReactor(KaDbTransactionReactor* pReactor);
  void enableGraphicsFlush(bool enable);
  // Tells the graphics model about transaction objects whose graphics changed.
  void flushGraphics();

  // Object paging: false when the host supplies no page controller.
  bool pageObjects();
  bool enqueuePaging(const KaDbObjectId& id);

  void addReactor(KaDbDatabaseReactor* pReactor) const;
  void removeReactor(KaDbDatabaseReactor* pReactor) const;

  // Adds an object under an owner with a handle (the next free one when null); the null id when
  // the object is null or already resident here; 40 when it belongs to another database.
  KaDbObjectId addKaDbObject(KaDbObject* pObject, const KaDbObjectId& ownerId = KaDbObjectId::kNull,
                             const KaDbHandle& handle = KaDbHandle());
  // The id of a handle; with create, a new stub for a handle not known yet (5 for the null handle).
  KaDbObjectId getKaDbObjectId(const KaDbHandle& handle, bool createIfNotFound = false, KaUInt32 xRefId = 0);

  KaDbHandle handseed() const;
  KaUInt64 approxNumObjects() const;
  KaDb::MultiThreadedMode multiThreadedMode() const;
  bool isMultiThreadedMode() const { return multiThreadedMode() != KaDb::kSTMode; }
  bool isDatabaseLoading() const;
  virtual bool usingCoreOnly() const { return false; }

  KaDb::DwgVersion version(KaDb::MaintReleaseVer* pMaintVer = nullptr) const;
  KaDb::DwgVersion originalFileVersion(KaDb::MaintReleaseVer* pMaintVer = nullptr) const;
  int originalFileType() const;
  int numberOfSaves() const;
  bool isEMR() const;

  static KaString classDxfName(const KaRxClass* pClass);

  // Reading and writing go to the file module "XV_DbIO", loaded by name when needed; its errors pass
  // through and a failed read leaves a partly loaded database for the caller to release.
  void readFile(KaStreamBuf* pStream, bool partialLoad = false, KaDbAuditInfo* pAuditInfo = nullptr,
                const KaString& password = KaString(), bool allowCPConversion = false);
  void writeFile(KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                 bool saveThumbnail = true, int dxfPrecision = 16);
  // Finishes reading what a partial load left in the file; nothing when no file is attached.
  void closeInput();
  // Audits the whole drawing through the entity module "XV_DbEntities"; 20 for a null context.
  void auditDatabase(KaDbAuditInfo* pAuditInfo);
  void audit(KaDbAuditInfo* pAuditInfo) { auditDatabase(pAuditInfo); }

  // The header section, through the host services' header filer.
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;

  KaString getFilename() const;
  void setFilename(const KaString& fileName);
  KaString originalFilename() const;
  void setSecurityParams(const KaSecurityParams& params, bool unused = true);
  // True when the drawing is protected: flags set and a password given.
  bool securityParams(KaSecurityParams& params) const;
  // A file module's controller is attached while the drawing is read object by object.
  bool isPerObjectConverting() const;
  // Asks the attached controller; false without one.
  bool isPartiallyOpened() const;
  // Needs the linetype-file parser of the symbol tables: not built yet (3).
  void loadLineTypeFile(const KaString& ltName, const KaString& fileName, int duplicateLoading = 0,
                        int encoding = 0);

private:
  friend class KaDbDatabaseImpl;
  KaDbDatabaseImpl* m_pDbImpl;
};

using KaDbDatabasePtr = KaSmartPtr<KaDbDatabase>;

class KaProxyClass;

// Begins a step that holds an undo mark.
KA_EXPORT void kadbWriteUndoMark(KaDbDatabase* pDb);
// Silences the database reactors' undo and opened-for-modify notifications; answers the old setting.
KA_EXPORT bool kadbSetDbNotificationSuppression(KaDbDatabase* pDb, bool suppress);

// Binds an object read from a file to the stub of its handle (the next free handle when null).
KA_EXPORT void kaDbMakeDBR(KaDbDatabase* pDb, KaDbObject* pObject, KaDbHandle& handle);
// Makes sure the object's class is in the drawing's class list; 290 for the bare object and entity classes.
KA_EXPORT void kaDbTrackClass(KaDbDatabase* pDb, const KaDbObject* pObject);
// Places a class read from a file at its number (500 and up), padding the numbers below it.
KA_EXPORT void kaDbAppendClass(KaDbDatabase* pDb, int classNumber, KaProxyClass* pClass);
// Adds a class, or moves it to the end.
KA_EXPORT void kaDbAppendClass(KaDbDatabase* pDb, const KaRxClass* pClass, bool moveToEnd);
KA_EXPORT KaSmartPtr<KaRxClass> kaDbGetClassAt(KaDbDatabase* pDb, const KaString& className);
KA_EXPORT void kaDbRemoveAllClasses(KaDbDatabase* pDb);
// The highest class number a file may name: beyond it the class list would grow without bound.
constexpr int kKaDbMaxClassNumber = 32767;

#endif
