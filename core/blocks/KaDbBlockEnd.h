#ifndef KA_DB_BLOCK_END_H
#define KA_DB_BLOCK_END_H

#include "KaDbEntity.h"
#include "KaDbFixedClassMembers.h"

// The ENDBLK that closes a block's definition; its block owns it.
class KA_EXPORT KaDbBlockEnd : public KaDbEntity
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbBlockEnd);

  KaDbBlockEnd();

  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // A marker has no extents of its own (35).
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
};

#endif
