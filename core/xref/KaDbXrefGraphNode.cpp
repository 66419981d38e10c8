/*
 * Defines the graph node's runtime class members, with a factory for empty nodes.
 */
#include "KaDbXrefGraphNode.h"

#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbXrefGraphNode, KaDbGraphNode, {
  KaSmartPtr<KaDbXrefGraphNode> p = KaRxObjectImpl<KaDbXrefGraphNode>::createObject();
  return KaRxObjectPtr(p.get());
});
