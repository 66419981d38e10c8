/*
 * Files dimension variables in the undo stream and replays them as a swap: while saved values go
 * back into the drawing, the values they replace are gathered in a chain, which writeDimDataUndo
 * files for the opposite direction.
 */
#include "KaDbDimDataUndo.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbUndoFiler.h"
#include "KaDimensionInfo.h"
#include "KaResBufFiling.h"

namespace
{
constexpr KaInt16 kDimensionDataOpcode = 6;
}

void writeDimDataUndo(KaDbDatabase* pDb, KaResBufPtr pChain)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(kDimensionDataOpcode);
  for (KaResBufPtr pItem = pChain; !pItem.isNull(); pItem = pItem->next())
    writeResBuf(pFiler, pItem.get());
}

void applyDimDataUndo(KaDbDwgFiler* pFiler, KaDbDatabase* pDb)
{
  KaDimensionInfo& variables = KaDbDatabaseFiling(pDb).dimensionInfo();
  KaResBufPtr pHead;
  KaResBufPtr pTail;
  const auto append = [&](const KaResBufPtr& pItem) {
    if (pTail.isNull())
      pHead = pItem;
    else
      pTail->setNext(pItem.get());
    pTail = pItem;
  };
  KaResBufPtr pCode = readResBuf(pFiler);
  KaInt16 code = pCode->getInt16();
  while (code != 0)
  {
    // The value is read whatever the code is, so that the replay stays in step with the record.
    const KaResBufPtr pSaved = readResBuf(pFiler);
    const KaResBufPtr pCurrent = variables.getByDxfCode(code);
    if (!pCurrent.isNull())
    {
      // The current value must be fetched and chained before setByDxfCode replaces it, or the
      // opposite direction would have nothing to restore.
      append(pCode);
      append(pCurrent);
      variables.setByDxfCode(code, pSaved.get(), pDb);
    }
    pCode = readResBuf(pFiler);
    code = pCode->getInt16();
  }
  // The 0 item that stopped the loop also closes the new chain, so a record without known codes
  // still yields a complete one.
  append(pCode);
  writeDimDataUndo(pDb, pHead);
}
