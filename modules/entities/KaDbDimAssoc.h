#ifndef KA_DB_DIM_ASSOC_H
#define KA_DB_DIM_ASSOC_H

#include "KaDbObject.h"
#include "KaGePoint3d.h"

#include <vector>

// What ties a dimension to the geometry it measures: the dimension, which of its points are tied, and
// for each a point reference (object snap type, the objects and sub-entities it snaps to, the point).
class KaDbDimAssoc : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDimAssoc);

  // An object snap point reference (AcDbOsnapPointRef).
  struct PointRef
  {
    KaString className = L"AcDbOsnapPointRef";
    KaInt16 osnapType = 0;
    std::vector<KaDbObjectId> mainIds; // the path to the main object, outermost first
    KaInt16 mainSubentType = 0;
    KaInt32 mainGsMarker = 0;
    std::vector<KaString> mainXrefHandles;
    double nearParam = 0.0;
    KaGePoint3d point;
    std::vector<KaDbObjectId> intersectIds;
    KaInt16 intersectSubentType = 0;
    KaInt32 intersectGsMarker = 0;
    std::vector<KaString> intersectXrefHandles;
    bool hasIntersect = false; // the intersection groups were given
    KaInt16 hasLastPointRef = 0;
    bool operator==(const PointRef&) const = default;
  };

  KaDbDimAssoc();

  KaDbObjectId dimension() const;
  void setDimension(const KaDbObjectId& id);
  // Bits 1, 2, 4, 8: the dimension's points that are tied, one point reference each, in bit order.
  KaInt32 associativity() const;
  bool isTransSpace() const;
  void setTransSpace(bool on);
  KaInt16 rotatedType() const;
  void setRotatedType(KaInt16 type);
  std::vector<PointRef> pointRefs() const;
  // Refused (invalid input) when the count of references is not that of the bits.
  KaResult setPointRefs(KaInt32 associativity, const std::vector<PointRef>& refs);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbDimAssocPtr = KaSmartPtr<KaDbDimAssoc>;

#endif
