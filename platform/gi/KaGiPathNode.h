#ifndef KA_GI_PATH_NODE_H
#define KA_GI_PATH_NODE_H

#include <cstdint>

class KaGiDrawable;

// One node of a path into the graphics of a drawing, leaf last: the persistent id of the node's object
// (a database id as an integer, 0 for none), a transient drawable, and the selection marker of the leaf.
class KaGiPathNode
{
public:
  virtual ~KaGiPathNode() = default;
  virtual const KaGiPathNode* parent() const = 0;
  virtual std::intptr_t persistId() const = 0;
  virtual const KaGiDrawable* transientDrawable() const = 0;
  virtual std::intptr_t selectionMarker() const = 0;
};

#endif
