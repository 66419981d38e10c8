/*
 * Builds the key of a merged entry according to the clone context.
 */
#include "KaDbMergedEntryKey.h"
#include "KaDbDictionary.h"

KaString kadbMergedEntryKey(const KaString& blockName, const KaString& key, KaDb::DeepCloneType context,
                            const KaDbDictionary* pDestination)
{
  switch (context)
  {
  case KaDb::kDcXrefInsert:
    return key;
  case KaDb::kDcXrefBind:
  {
    // Only this context searches the destination; the others accept null.
    if (!pDestination)
      throw KaError(eNullObjectPointer, KaString(L"destination dictionary"));
    for (int n = 0;; ++n)
    {
      KaString number;
      number.format(L"$%d$", n);
      // For block "A" and key "K", "A$0$K" is tried first, then "A$1$K" if that is taken.
      const KaString candidate = blockName + number + key;
      if (!pDestination->has(candidate))
        return candidate;
    }
  }
  default:
    return blockName + KaString(L"|") + key;
  }
}
