/*
 * Translates between plot style names and object ids through a drawing's plot style name
 * dictionary, and looks up the ByLayer linetype. While the drawing is colour dependent, names are
 * computed from the colour index without the dictionary, and name-to-id lookup is refused. Only
 * that lookup may add an entry.
 */
#include "KaDbPlotStyleRef.h"

#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbPlaceHolder.h"
#include "KaError.h"

namespace
{
bool colorDependent(KaDbDatabase* pDb)
{
  return KaDbDatabaseFiling(pDb).header().getPSTYLEMODE();
}

KaSmartPtr<KaDbDictionaryWithDefault> openPlotStyleNames(KaDbDatabase* pDb, bool create)
{
  const KaDbObjectId id = pDb->getPlotStyleNameDictionaryId(create);
  if (id.isNull())
    return KaSmartPtr<KaDbDictionaryWithDefault>();
  return KaDbDictionaryWithDefault::cast(id.openObject(KaDb::kForRead).get());
}
} // namespace

KaDbObjectId kadbDefaultPlotStyleId(KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbObjectId();
  KaSmartPtr<KaDbDictionaryWithDefault> pDict = openPlotStyleNames(pDb, false);
  return pDict.isNull() ? KaDbObjectId() : pDict->defaultId();
}

KaString kadbPlotStyleName(KaDbDatabase* pDb, const KaDbObjectId& plotStyleId, KaUInt16 colorIndex)
{
  if (!pDb)
    return KaString();
  if (colorDependent(pDb))
  {
    // Index 0 gives ByBlock, 7 gives Color_7 and 256 or above gives ByLayer; plotStyleId plays no
    // part in this mode.
    if (colorIndex == 0)
      return KaString(L"ByBlock");
    if (colorIndex >= 256 || (colorIndex & 0x8000) != 0)
      return KaString(L"ByLayer");
    return KaString().format(L"Color_%d", int(colorIndex));
  }
  KaSmartPtr<KaDbDictionaryWithDefault> pDict = openPlotStyleNames(pDb, false);
  if (pDict.isNull())
    return KaString(L"Normal");
  return pDict->nameAt(plotStyleId.isNull() ? pDict->defaultId() : plotStyleId);
}

KaResult kadbPlotStyleNameId(KaDbDatabase* pDb, const KaString& name, KaDbObjectId& id)
{
  if (!pDb)
    return eNoDatabase;
  if (colorDependent(pDb))
    return KaResult(288);
  KaSmartPtr<KaDbDictionaryWithDefault> pDict = openPlotStyleNames(pDb, true);
  if (pDict.isNull())
    return eInvalidDrawing;
  const KaDbObjectId found = pDict->getAt(name);
  if (!found.isNull())
  {
    id = found;
    return eOk;
  }
  // The dictionary was opened for read, so it is upgraded before the write. eKeyNotFound then
  // tells the caller that the name was new; id has still been assigned from setAt.
  pDict->upgradeOpen();
  id = pDict->setAt(name, KaDbPlaceHolder::createObject().get());
  return eKeyNotFound;
}

KaDbObjectId kadbLinetypeByLayerOrNull(KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbObjectId();
  try
  {
    return pDb->getLinetypeByLayerId();
  }
  catch (const KaError& e)
  {
    // Only these two errors turn into a null id; any other KaError reaches the caller.
    if (e.code() != eNotImplementedYet && e.code() != eNullObjectId)
      throw;
    return KaDbObjectId();
  }
}
