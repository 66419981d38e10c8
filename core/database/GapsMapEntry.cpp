/*
 * Writes a free page's entry to the page map, followed by its links in the gap tree expressed as
 * page ids.
 */
#include "GapsMapEntry.h"
#include "GapsTreeNode.h"
#include "KaDwgR18PageMapWriter.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaError.h"

namespace IncSaveNamespace
{
GapsMapEntry::~GapsMapEntry() = default;

void GapsMapEntry::writeToStream(KaDwgR18PageMapWriter* pController) const
{
  if (!pController)
    throw KaError(eNullObjectPointer, KaString(L"controller"));
  const KaDwgR18IncrementalInfo* pInfo = pController->incrementalInfo();
  // A node holds a position in the page map list, not a page id, so each link is translated
  // through that list. A node at position 7 is written as the page id of entry 7, and a missing
  // neighbour as 0.
  auto pageIdOf = [pInfo](const GapsTreeNode* pNode) -> KaInt32 {
    if (!pNode)
      return 0;
    if (!pInfo)
      throw KaError(eInvalidIndex, KaString(L"gap entry without the drawing's page map"));
    const PagesMapEntry* pEntry = pInfo->pageAt(pNode->getNodeValue());
    if (!pEntry)
      throw KaError(eInvalidIndex, KaString().format(L"gap node at page map position %u", pNode->getNodeValue()));
    return pEntry->getPageId();
  };
  // Every id is looked up first, so that a broken link writes nothing.
  const KaInt32 parentId = m_pNode ? pageIdOf(m_pNode->getParent()) : 0;
  const KaInt32 leftId = m_pNode ? pageIdOf(m_pNode->getLeft()) : 0;
  const KaInt32 rightId = m_pNode ? pageIdOf(m_pNode->getRight()) : 0;
  // The base class writes its part first; the three links and the closing zero follow it.
  PagesMapEntry::writeToStream(pController);
  pController->wrInt32(parentId);
  pController->wrInt32(leftId);
  pController->wrInt32(rightId);
  pController->wrInt32(0);
}
} // namespace IncSaveNamespace
