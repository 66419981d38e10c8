#ifndef KA_DB_SEQUENCE_END_H
#define KA_DB_SEQUENCE_END_H

#include "KaDbEntity.h"
#include "KaDbFixedClassMembers.h"

// The SEQEND that closes a sequence of sub-entities (a block reference's attributes, a polyline's
// vertices). Its owner holds it; it refuses to be erased on its own.
class KA_EXPORT KaDbSequenceEnd : public KaDbEntity
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbSequenceEnd);

  KaDbSequenceEnd();

  // 116 for erasing; un-erasing is the entity's.
  KaResult subErase(bool erasing) override;
  // The common groups; through a filer of type 3 also group -2, its owner.
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // The common groups; through a filer of type 3 group -2 gives the marker its owner, and a 2D polyline that
  // becomes its owner so is told (through the hook its module installs).
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  // What a 2D polyline does when a marker read through a filer of type 3 names it as owner.
  using OwnerHook = void (*)(KaDbEntity* pPolyline, KaDbSequenceEnd* pSequenceEnd);
  static void setPolylineHook(OwnerHook pHook);
  // A marker has no extents of its own (35).
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

protected:
  // A marker is not copied on its own (4); its owner's copy makes its own.
  KaResult subGetTransformedCopy(const KaGeMatrix3d& xform, KaSmartPtr<KaDbEntity>& pCopy) const override;
};

using KaDbSequenceEndPtr = KaSmartPtr<KaDbSequenceEnd>;

#endif
