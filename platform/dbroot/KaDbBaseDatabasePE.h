#ifndef KA_DB_BASE_DATABASE_P_E_H
#define KA_DB_BASE_DATABASE_P_E_H

#include "KaBaseTextIterator.h"
#include "KaRxClassList.h"
#include "KaRxIterator.h"
#include "KaString.h"

class KaDbBaseHostAppServices;
class KaDbStub;
class KaGiTextStyle;

// Viewing protocol extension of databases: what viewing and plotting code asks of a database it knows
// only as a run-time object. Object ids travel as stubs.
class KA_EXPORT KaDbBaseDatabasePE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseDatabasePE);

public:
  virtual KaDbBaseHostAppServices* appServices(KaRxObject* pDb) const = 0;
  virtual KaString getFilename(KaRxObject* pDb) const = 0;
  virtual void startTransaction(KaRxObject* pDb) = 0;
  virtual void abortTransaction(KaRxObject* pDb) = 0;
  virtual void startUndoRecord(KaRxObject* pDb) = 0;
  virtual void undo(KaRxObject* pDb) = 0;
  // A walk over the text with the database's code page and the style's fonts.
  virtual KaBaseTextIteratorPtr createTextIterator(KaRxObject* pDb, const wchar_t* pText, int length, bool raw,
                                                   const KaGiTextStyle* pStyle) const = 0;
  // Whether the layers depend on the context they are drawn in; the base answers no.
  virtual bool isContextDependentLayers() const;
  virtual KaRxIteratorPtr layers(KaRxObject* pDb) const = 0;
  // The layers seen in a drawing context; the base ignores the context.
  virtual KaRxIteratorPtr layers(KaRxObject* pDb, KaRxObject* pGiContext) const;
  // The layout of the name opened for read, through findLayoutNamed and openObject.
  virtual KaRxObjectPtr getLayout(KaRxObject* pDb, const KaString& name);
  // The layout's id, null when no layout has the name.
  virtual KaDbStub* findLayoutNamed(KaRxObject* pDb, const KaString& name) = 0;
  virtual KaRxObjectPtr openObject(KaDbStub* pId) = 0;
  // Partial viewing is not offered by the base: 0.
  virtual int getDatabasePartialViewingMode(KaRxObject* pDb) const;
};

#endif
