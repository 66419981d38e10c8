/*
 * Works out which font files a text style depends on, using the host's match for a TrueType face
 * and the shape-font name for everything else.
 */
#include "KaDbTextStyleFileDependency.h"

#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"

KaString KaDb::TextStyleFileDependency::shapeFileName(const KaString& name)
{
  // The length is tested before indexing, so a short name is never read out of range. "txt"
  // becomes "txt.shx", "txt.shx" stays as it is, and "font.shape" gains a second extension.
  const std::wstring& s = name.str();
  if (s.empty() || (s.size() >= 4 && s[s.size() - 4] == L'.'))
    return name;
  return name + L".shx";
}

KaString KaDb::TextStyleFileDependency::getFontName(const KaDbTextStyleTableRecord* pStyle, KaDbDatabase* pDb)
{
  const KaDbTextStyleTableRecordImpl* pImpl = KaDbTextStyleTableRecordImpl::getImpl(pStyle);
  const KaTtfDescriptor& ttf = pImpl->ttfDescriptor();
  if (!ttf.typeface().isEmpty())
  {
    KaString found;
    if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
      if (pHost->ttfFileNameByDescriptor(ttf, found))
        return found;
    return ttf.fileName();
  }
  return shapeFileName(pImpl->getFont());
}

KaString KaDb::TextStyleFileDependency::getBigFontName(const KaDbTextStyleTableRecord* pStyle)
{
  return shapeFileName(KaDbTextStyleTableRecordImpl::getImpl(pStyle)->getBigFont());
}
