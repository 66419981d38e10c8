#ifndef KA_DB_BLOCK_BEGIN_H
#define KA_DB_BLOCK_BEGIN_H

#include "KaDbEntity.h"
#include "KaDbFixedClassMembers.h"

// The BLOCK that opens a block's definition. In DXF it carries the block's data (name, flags, base point,
// path, description), taken from its block and given back to it; an R12 BLOCK read without a block makes
// one.
class KA_EXPORT KaDbBlockBegin : public KaDbEntity
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbBlockBegin);

  KaDbBlockBegin();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // 88 when the BLOCK names a block the drawing has already: the marker is erased and no block is made.
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;
  // A marker has no extents of its own (35).
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
};

using KaDbBlockBeginPtr = KaSmartPtr<KaDbBlockBegin>;

#endif
