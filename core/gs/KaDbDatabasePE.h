#ifndef KA_DB_DATABASE_P_E_H
#define KA_DB_DATABASE_P_E_H

#include "KaBaseDatabasePEImpl.h"

// The viewing extension of drawing databases. Every operation first takes its argument as a database:
// 63 when it is none.
class KA_EXPORT KaDbDatabasePE : public KaBaseDatabasePEImpl
{
public:
  KaDbBaseHostAppServices* appServices(KaRxObject* pDb) const override;
  KaString getFilename(KaRxObject* pDb) const override;
  void startTransaction(KaRxObject* pDb) override;
  void abortTransaction(KaRxObject* pDb) override;
  void startUndoRecord(KaRxObject* pDb) override;
  void undo(KaRxObject* pDb) override;
  // With the database's code page (DWGCODEPAGE).
  KaBaseTextIteratorPtr createTextIterator(KaRxObject* pDb, const wchar_t* pText, int length, bool raw,
                                           const KaGiTextStyle* pStyle) const override;
  using KaDbBaseDatabasePE::layers;
  KaRxIteratorPtr layers(KaRxObject* pDb) const override;
  // Looked up in the layout dictionary by name; null when the database has no such dictionary or entry.
  KaDbStub* findLayoutNamed(KaRxObject* pDb, const KaString& name) override;
  // Opened for read; null when the id is null or the object cannot be opened.
  KaRxObjectPtr openObject(KaDbStub* pId) override;
};

#endif
