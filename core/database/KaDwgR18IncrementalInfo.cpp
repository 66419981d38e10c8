/*
 * Keeps the page list and the index from page id to list position in step. appendPage writes both,
 * and findPage goes through the index and then pageAt, whose range check turns a bad position into
 * null.
 */
#include "KaDwgR18IncrementalInfo.h"
#include "KaError.h"

using namespace IncSaveNamespace;

KaDwgR18IncrementalInfo::~KaDwgR18IncrementalInfo() = default;

KaUInt32 KaDwgR18IncrementalInfo::appendPage(const KaSharedPtr<PagesMapEntry>& pEntry)
{
  if (pEntry.isNull())
    throw KaError(eInvalidInput, KaString(L"null page entry"));
  if (pageIdToPosition.count(pEntry->getPageId()))
    throw KaError(eInvalidInput, KaString().format(L"page id %d is already in the page map", pEntry->getPageId()));
  const auto position = static_cast<KaUInt32>(pagesMap.size());
  pagesMap.push_back(pEntry);
  try
  {
    pageIdToPosition.emplace(pEntry->getPageId(), position);
  }
  catch (...)
  {
    // The index insertion can throw, so the entry just appended is taken off again and both
    // containers stay as they were.
    pagesMap.pop_back();
    throw;
  }
  return position;
}

PagesMapEntry* KaDwgR18IncrementalInfo::pageAt(KaUInt32 position) const
{
  return position < pagesMap.size() ? pagesMap[position].get() : nullptr;
}

PagesMapEntry* KaDwgR18IncrementalInfo::findPage(KaInt32 pageId) const
{
  auto it = pageIdToPosition.find(pageId);
  return it == pageIdToPosition.end() ? nullptr : pageAt(it->second);
}
