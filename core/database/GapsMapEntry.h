#ifndef GAPS_MAP_ENTRY_H
#define GAPS_MAP_ENTRY_H

#include "PagesMapEntry.h"

namespace IncSaveNamespace
{
class GapsTreeNode;

// A free page of the page map, linked to its node in the gap tree (null while it has none).
class KA_EXPORT GapsMapEntry : public PagesMapEntry
{
public:
  using PagesMapEntry::PagesMapEntry;
  ~GapsMapEntry() override;

  GapsTreeNode* getNode() const { return m_pNode; }
  void setNode(GapsTreeNode* pNode) { m_pNode = pNode; }

  // 24 bytes: page id, page size, then the page ids of the node's parent, left and right child (0 for
  // one that is missing) and 0. The page ids come from the page map of the controller's drawing; a
  // node whose entry is not there fails with eInvalidIndex before anything is written.
  void writeToStream(KaDwgR18PageMapWriter* pController) const override;

private:
  GapsTreeNode* m_pNode = nullptr;
};
} // namespace IncSaveNamespace

#endif
