/*
 * Lets viewing code work on a drawing database it knows as a plain object. Methods that take a
 * database pass it through toDatabase first and then forward to it, or follow its ids to the layer
 * table or layout dictionary. openObject works from an object id alone.
 */
#include "KaDbDatabasePE.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIteratorWrapper.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseHeaderView.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbTextIterator.h"
#include "KaError.h"

namespace
{
// Null is refused here because the callers dereference the result at once.
KaDbDatabasePtr toDatabase(KaRxObject* pObject)
{
  if (!pObject) // no database either
    throw KaError_NotThatKindOfClass(nullptr, KaDbDatabase::desc());
  return KaDbDatabasePtr(pObject);
}
} // namespace

KaDbBaseHostAppServices* KaDbDatabasePE::appServices(KaRxObject* pDb) const
{
  return toDatabase(pDb)->appServices();
}

KaString KaDbDatabasePE::getFilename(KaRxObject* pDb) const
{
  return toDatabase(pDb)->getFilename();
}

void KaDbDatabasePE::startTransaction(KaRxObject* pDb)
{
  toDatabase(pDb)->startTransaction();
}

void KaDbDatabasePE::abortTransaction(KaRxObject* pDb)
{
  toDatabase(pDb)->abortTransaction();
}

void KaDbDatabasePE::startUndoRecord(KaRxObject* pDb)
{
  toDatabase(pDb)->startUndoRecord();
}

void KaDbDatabasePE::undo(KaRxObject* pDb)
{
  toDatabase(pDb)->undo();
}

KaBaseTextIteratorPtr KaDbDatabasePE::createTextIterator(KaRxObject* pDb, const wchar_t* pText, int length, bool raw,
                                                         const KaGiTextStyle* pStyle) const
{
  KaDbDatabasePtr pDatabase = toDatabase(pDb);
  // The code page comes from the drawing's header and not from the caller, so the text is read
  // with the encoding of its own drawing.
  const KaCodePageId codePage = KaDbDatabaseHeaderView(pDatabase.get()).getDWGCODEPAGE();
  return KaDbTextIterator::createObject(pText, length, raw, codePage, pStyle);
}

KaRxIteratorPtr KaDbDatabasePE::layers(KaRxObject* pDb) const
{
  KaDbDatabasePtr pDatabase = toDatabase(pDb);
  KaSmartPtr<KaDbSymbolTable> pTable =
      KaDbSymbolTable::cast(pDatabase->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  // The cast gives null for a table of another class, which is reported here before the iterator
  // is requested.
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the layer table is carried by the file module"));
  return KaDbSymbolTableIteratorWrapper::createObject(pTable->newIterator(true, true));
}

KaDbStub* KaDbDatabasePE::findLayoutNamed(KaRxObject* pDb, const KaString& name)
{
  KaDbDatabasePtr pDatabase = toDatabase(pDb);
  // A database still being built has no root dictionary, so no layouts either.
  if (pDatabase->getNamedObjectsDictionaryId().isNull())
    return nullptr;
  // Asked for after the root dictionary has been checked. A drawing without layouts yields null
  // here and not an exception.
  const KaDbObjectId dictId = pDatabase->getLayoutDictionaryId(false);
  if (dictId.isNull())
    return nullptr;
  KaSmartPtr<KaDbDictionary> pDict = dictId.safeOpenObject(KaDb::kForRead);
  return pDict->getAt(name);
}

KaRxObjectPtr KaDbDatabasePE::openObject(KaDbStub* pId)
{
  return KaRxObjectPtr(KaDbObjectId(pId).openObject(KaDb::kForRead).get());
}
