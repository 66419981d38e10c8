/*
 * Registers the id node class with the runtime class system, along with the function that creates
 * instances.
 */
#include "KaDbObjectIdGraphNode.h"

#include "KaRxObjectImpl.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectIdGraphNode, KaDbGraphNode, {
  KaSmartPtr<KaDbObjectIdGraphNode> p = KaRxObjectImpl<KaDbObjectIdGraphNode>::createObject();
  return KaRxObjectPtr(p.get());
});

KaDbObjectIdGraphNode::~KaDbObjectIdGraphNode() = default;
