#ifndef KA_GS_MODEL_H
#define KA_GS_MODEL_H

#include <cstdint>

class KaGiDrawable;
class KaGiPathNode;
class KaGsView;

// What the graphics system keeps of the drawables it caches: told when one changes or its graphics do,
// and asked to highlight a path (all views when no view is given). A parent is given as its persistent
// id (a database id as an integer).
class KaGsModel
{
public:
  virtual ~KaGsModel() = default;
  virtual void onModified(const KaGiDrawable* pModified, std::intptr_t parentId) = 0;
  virtual void onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId) = 0;
  virtual void highlight(const KaGiPathNode& path, bool on, const KaGsView* pView) = 0;
};

// The graphics system's node of one cached drawable (KaDbObject::gsNode).
class KaGsCache
{
public:
  virtual ~KaGsCache() = default;
  virtual KaGsModel* model() const = 0;
};

#endif
