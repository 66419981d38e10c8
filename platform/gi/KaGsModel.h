#ifndef KA_GS_MODEL_H
#define KA_GS_MODEL_H

#include "KaSmartPtr.h"

#include <cstdint>
#include <memory>

class KaDbStub;

class KaGiDrawable;
class KaGeExtents3d;
class KaGiPathNode;
class KaGsView;

// What the graphics system keeps of the drawables it caches: told when one changes or its graphics do,
// and asked to highlight a path (all views when no view is given). A parent is given as its persistent
// id (a database id as an integer).
class KaGsModel
{
public:
  // How the model opens a persistent drawable it was given by id: the object opened for reading, or null.
  using OpenDrawableFn = KaSmartPtr<KaGiDrawable> (*)(KaDbStub* pId);

  virtual ~KaGsModel() = default;
  virtual void onModified(const KaGiDrawable* pModified, std::intptr_t parentId) = 0;
  virtual void onModifiedGraphics(const KaGiDrawable* pModified, std::intptr_t parentId) = 0;
  virtual void highlight(const KaGiPathNode& path, bool on, const KaGsView* pView) = 0;
  virtual void onAdded(const KaGiDrawable* /*pAdded*/, std::intptr_t /*parentId*/) {}
  virtual void onErased(const KaGiDrawable* /*pErased*/, std::intptr_t /*parentId*/) {}
  virtual void onUnerased(const KaGiDrawable* /*pUnerased*/, std::intptr_t /*parentId*/) {}
  virtual void setOpenDrawableFn(OpenDrawableFn /*fn*/) {}
  virtual void invalidate() {}
  virtual void setEnableLightsInBlocks(bool /*enable*/) {}
  virtual bool isLightsInBlocksEnabled() const { return false; }
  // Where the model's drawables go among the others (0 the main kind; a negative kind beneath the drawing,
  // 2 over it), and whether they can be picked.
  virtual void setRenderType(int /*renderType*/) {}
  virtual void setSelectable(bool /*selectable*/) {}
};

using KaGsModelPtr = std::shared_ptr<KaGsModel>;

// The graphics system's node of one cached drawable (KaDbObject::gsNode).
class KaGsCache
{
public:
  virtual ~KaGsCache() = default;
  virtual KaGsModel* model() const = 0;
  // The drawable the node caches is going away; the node must not reach it any more.
  virtual void setDrawableNull() {}
  // The cached drawable's extents; false when the node keeps none.
  virtual bool extents(KaGeExtents3d& /*extents*/) const { return false; }
};

#endif
