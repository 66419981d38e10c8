/*
 * Makes sure that the visual style dictionary has the built-in styles. It walks the live entries,
 * collects the built-in types it finds as bits of a mask, and adds each style whose bit is
 * missing.
 */
#include "KaDbDefaultVisualStyles.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbUtils.h"
#include "KaDbVisualStyle.h"
#include "KaDbVisualStyleDefVSChk.h"
#include "KaError.h"

namespace
{
void addStyle(KaDbDictionary* pDict, const KaDbVisualStyleDefVSChk::BuiltIn& style)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  p->setDescription(KaString(style.name));
  p->setType(style.type);
  p->setInternalUseOnly(style.internalUseOnly);
  pDict->setAt(KaString(style.name), p.get());
}
} // namespace

void kadbVerifyDefVisualStyles(KaDbDatabase* pDb)
{
  KaDbDictionaryPtr pDict = KaDbUtils::namedDictionaryForWrite(pDb, KaString(L"ACAD_VISUALSTYLE"));
  // One bit per type number: types 0 and 4 give 0x11, so a style of type 2 is added and one of
  // type 4 is not. Erased entries set no bit and count as missing.
  unsigned present = 0;
  for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    const KaDbObjectId id = it->objectId();
    if (id.isNull() || id.isErased())
      continue;
    const int type = KaDbVisualStyleDefVSChk::typeOfKey(it->name().c_str());
    if (type >= 0)
      present |= 1u << type;
  }
  if ((present & KaDbVisualStyleDefVSChk::kRequiredTypes) == KaDbVisualStyleDefVSChk::kRequiredTypes)
    return;
  for (const KaDbVisualStyleDefVSChk::BuiltIn& style : KaDbVisualStyleDefVSChk::kStyles)
    if (!(present & (1u << style.type)))
      addStyle(pDict.get(), style);
}
