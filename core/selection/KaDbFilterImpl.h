#ifndef KA_DB_FILTER_IMPL_H
#define KA_DB_FILTER_IMPL_H

#include "KaDbObjectImpl.h"

class KaDbDxfFiler;

// The record of every index filter; derived filters add their fields.
class KA_EXPORT KaDbFilterImpl : public KaDbObjectImpl
{
public:
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // The save of an object of the classes that came with R14 (filters, indexes, id buffers): erased, and
  // named, for R12 and before, which have no place for objects (R13 gets proxies from the file module).
  // False when erased.
  static bool decomposeR14Object(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);

  // Reads a class's own groups after its marker: each group up to the next marker or the extended data
  // goes to read(code); the result is 0 when the marker is absent too.
  template <class Read>
  static void readOwnGroups(KaDbDxfFiler* pFiler, Read read);
};

#include "KaDbDxfFiler.h"

template <class Read>
void KaDbFilterImpl::readOwnGroups(KaDbDxfFiler* pFiler, Read read)
{
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 100 || code == 1001 || code == 0)
    {
      pFiler->pushBackItem();
      return;
    }
    read(code);
  }
}

#endif
