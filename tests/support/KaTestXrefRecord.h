#ifndef KA_TEST_XREF_RECORD_H
#define KA_TEST_XREF_RECORD_H

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"

// A block of the drawing marked as an external reference to the path, still open for write.
inline KaDbBlockTableRecordPtr kaTestAddXref(KaDbDatabase* pDb, const wchar_t* name, const wchar_t* path)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
  p->setName(KaString(name));
  KaDbBlockTableRecordImpl::getImpl(p.get())->setFlag(KaDbBlockTableRecordImpl::kXref, true);
  p->setPathName(KaString(path));
  pTable->add(p.get());
  return p;
}

#endif
