/*
 * Writes a page map entry as two 32-bit integers, id before size, and refuses a null writer before
 * writing anything.
 */
#include "PagesMapEntry.h"
#include "KaDwgR18PageMapWriter.h"
#include "KaError.h"

namespace IncSaveNamespace
{
PagesMapEntry::~PagesMapEntry() = default;

void PagesMapEntry::writeToStream(KaDwgR18PageMapWriter* pController) const
{
  if (!pController)
    throw KaError(eNullObjectPointer, KaString(L"controller"));
  pController->wrInt32(m_pageId);
  pController->wrInt32(static_cast<KaInt32>(m_pageSize));
}
} // namespace IncSaveNamespace
