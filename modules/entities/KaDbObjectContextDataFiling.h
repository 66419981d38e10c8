#ifndef KA_DB_OBJECT_CONTEXT_DATA_FILING_H
#define KA_DB_OBJECT_CONTEXT_DATA_FILING_H

// Reading helpers the context-data classes of the annotative entity kinds share.

#include "KaDbDxfFiler.h"
#include "KaDbDwgFiler.h"
#include "KaDbEntityFilingSteps.h"
#include "KaError.h"

// Groups up to the next subclass marker, extended data or end of object, handed to `take` (false: not
// known). Returns the count of groups not known, which the caller names in the log.
template <typename Take>
int kaContextDataReadGroups(KaDbDxfFiler* pFiler, Take take)
{
  int skipped = 0;
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 100 || code == 1001 || code == 102 || code <= 0)
    {
      pFiler->pushBackItem();
      break;
    }
    if (!take(code))
      ++skipped;
  }
  return skipped;
}

// Names in the log the groups kaContextDataReadGroups did not know.
inline void kaContextDataWarnSkipped(const KaDbObject* pObject, const wchar_t* dxfName, int skipped)
{
  if (skipped)
    kaEntityWarn(pObject, dxfName, KaString().format(L"%d groups not known to this object left out", skipped));
}

// A count a DWG stream gives for a list: more than this comes only from a broken file.
constexpr KaInt32 kContextDataMaxCount = 0xFFFFF;

inline bool kaContextDataCountOk(KaInt32 count)
{
  return count >= 0 && count <= kContextDataMaxCount;
}

#endif
