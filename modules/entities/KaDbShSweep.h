#ifndef KA_DB_SH_SWEEP_H
#define KA_DB_SH_SWEEP_H

#include "KaDbObject.h"

// A sweep that a solid's history made (ACSH_SWEEP_CLASS, a node of the history's evaluation graph): the
// node's transform, colour and material; the swept profile and the path, each the DWG data of an entity
// (its type, bit count and bytes, kept as read); and the sweep's options (draft angle, draft distances,
// twist, scale, alignment angle, the profile's and the path's transforms, flags, reference vector). DXF
// 2013 and later and DWG files hold it in the forms drawings give.
class KaDbShSweep : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbShSweep);

  KaDbShSweep();

  KaInt32 nodeId() const;
  KaDbObjectId materialId() const;
  // The DWG type of the profile's entity (0) or the path's (1), and the count of bits of its data.
  KaInt32 sweptEntityType(int which) const;
  KaInt32 sweptEntityBits(int which) const;
  double scale() const;
  bool isSolid() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbShSweepPtr = KaSmartPtr<KaDbShSweep>;

#endif
