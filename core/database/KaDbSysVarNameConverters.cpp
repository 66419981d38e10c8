/*
 * Converts id-valued system variables between names and object ids, in place in the result buffer.
 * Each dictionary converter passes its database getter to mapDictionaryEntry, which opens the
 * dictionary and hands two lookups to kadbRewriteName; that template picks one of them by the
 * direction. The UCS converter has no dictionary and asks the symbol tables for the record's name.
 */
#include "KaDbSysVarNameConverters.h"

#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbSymbolTableAccess.h"
#include "KaError.h"
#include "KaResBuf.h"

namespace
{
void mapDictionaryEntry(KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*dictionaryOf)(bool), KaResBuf* pValue,
                        int direction)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // Done before the direction is looked at, so even a null id or an empty name needs the
  // dictionary to open.
  const KaSmartPtr<KaDbDictionary> pDictionary =
      KaDbDictionary::cast((pDb->*dictionaryOf)(true).safeOpenObject(KaDb::kForRead).get());
  if (pDictionary.isNull())
    throw KaError(eNotThatKindOfClass);
  kadbRewriteName(
      pDb, pValue, direction,
      [&](const KaString& name) {
        const KaDbObjectId id = name.isEmpty() ? KaDbObjectId() : pDictionary->getAt(name);
        if (id.isNull() && !name.isEmpty())
          throw KaError(eInvalidInput, name);
        return id;
      },
      [&](const KaDbObjectId& id) { return pDictionary->nameAt(id); });
}
} // namespace

void map_type_KATLAYOUTID(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  mapDictionaryEntry(pDb, &KaDbDatabase::getLayoutDictionaryId, pValue, direction);
}

void map_type_KATTABLESTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  mapDictionaryEntry(pDb, &KaDbDatabase::getTableStyleDictionaryId, pValue, direction);
}

void map_type_KATMLEADERSTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  mapDictionaryEntry(pDb, &KaDbDatabase::getMLeaderStyleDictionaryId, pValue, direction);
}

void map_type_KATVIEWDETAILSTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  mapDictionaryEntry(pDb, &KaDbDatabase::getDetailViewStyleDictionaryId, pValue, direction);
}

void map_type_KATVIEWSECTIONSTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  mapDictionaryEntry(pDb, &KaDbDatabase::getSectionViewStyleDictionaryId, pValue, direction);
}

void map_type_KATUCSNAME(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  if (direction == 1)
    return;
  if (pValue->restype() == 330)
  {
    if (!pDb)
      throw KaError(eNoDatabase);
    // The first lookup is there for the template alone: direction 1 has returned above, so it is
    // not called.
    kadbRewriteName(pDb, pValue, direction, [](const KaString&) { return KaDbObjectId(); },
                    [](const KaDbObjectId& id) { return kadbSymbolTableAccessFor(L"the UCS name converter").recordName(id); });
    return;
  }
  static const wchar_t* const kViews[] = {L"*TOP*", L"*BOTTOM*", L"*FRONT*", L"*BACK*", L"*LEFT*", L"*RIGHT*"};
  // Read before the type changes to 5005. View 3 takes kViews[2], which is *FRONT*; 0 and 7 give
  // the empty name.
  const KaInt16 view = pValue->getInt16();
  pValue->setRestype(5005);
  pValue->setString(view >= 1 && view <= 6 ? KaString(kViews[view - 1]) : KaString());
}
