#ifndef PAGES_MAP_ENTRY_H
#define PAGES_MAP_ENTRY_H

#include "KaDb.h"
#include "KaRootExport.h"
#include "KaSharedPtr.h"

#include <vector>

class KaDwgR18PageMapWriter;

namespace IncSaveNamespace
{
class PagesMapEntry;
// The page map of a drawing file in file order; the gap tree refers to entries by their position.
using PagesMapList = std::vector<KaSharedPtr<PagesMapEntry>>;

// One page of a drawing file as the page map lists it.
class KA_EXPORT PagesMapEntry
{
public:
  PagesMapEntry() = default;
  PagesMapEntry(KaInt32 pageId, KaUInt32 pageSize, KaUInt64 pageOffset)
      : m_pageId(pageId), m_pageSize(pageSize), m_pageOffset(pageOffset)
  {
  }
  virtual ~PagesMapEntry();

  KaInt32 getPageId() const { return m_pageId; }
  void setPageId(KaInt32 pageId) { m_pageId = pageId; }
  KaUInt32 getPageSize() const { return m_pageSize; }
  void setPageSize(KaUInt32 pageSize) { m_pageSize = pageSize; }
  KaUInt64 getPageOffset() const { return m_pageOffset; }
  void setPageOffset(KaUInt64 pageOffset) { m_pageOffset = pageOffset; }

  // The entry's record of the page map: page id and page size, 8 bytes. The offset is not written:
  // a reader adds up the sizes.
  virtual void writeToStream(KaDwgR18PageMapWriter* pController) const;

private:
  KaInt32 m_pageId = 0;
  KaUInt32 m_pageSize = 0;
  KaUInt64 m_pageOffset = 0;
};
} // namespace IncSaveNamespace

#endif
