#ifndef KA_DB_XREF_GRAPH_NODE_H
#define KA_DB_XREF_GRAPH_NODE_H

#include "KaDbBlockTableRecord.h"
#include "KaDbGraphNode.h"
#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;

// A drawing in the xref graph: the host (no block) or one external-reference block of it.
class KA_EXPORT KaDbXrefGraphNode : public KaDbGraphNode
{
public:
  KA_DECLARE_MEMBERS(KaDbXrefGraphNode);

  const KaString& name() const { return m_name; }
  void setName(const KaString& name) { m_name = name; }
  KaDbObjectId blockId() const { return m_blockId; }
  void setBlockId(const KaDbObjectId& id) { m_blockId = id; }
  KaDbDatabase* database() const { return static_cast<KaDbDatabase*>(data()); }
  void setDatabase(KaDbDatabase* pDb) { setData(pDb); }
  KaDbBlockTableRecord::XrefStatus xrefStatus() const { return m_status; }
  void setXrefStatus(KaDbBlockTableRecord::XrefStatus status) { m_status = status; }
  // Reached only through other external references: not drawn into the host directly.
  bool isNested() const { return m_status != KaDbBlockTableRecord::kXrfNotAnXref && !isMarkedAs(kFirstLevel); }

private:
  KaString m_name;
  KaDbObjectId m_blockId;
  KaDbBlockTableRecord::XrefStatus m_status = KaDbBlockTableRecord::kXrfNotAnXref;
};

#endif
