#ifndef KA_DB_CHORD_DIMENSION_IMPL_H
#define KA_DB_CHORD_DIMENSION_IMPL_H

#include "KaDbDimensionKindImpl.h"
#include "KaDbEntityFilingSteps.h"

#include "KaGeMatrix3d.h"

// The record of a diameter or a radius: a chord point and a leader length, alike in both kinds.
template <class Object, class Self, int Kind>
class KaDbChordDimensionImpl : public KaDbDimensionKindImpl<Object, Self, Kind>
{
public:
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode) { return (void)pFiler, (void)groupCode, false; }

  void kindPoints(std::vector<KaGePoint3d>& points) const override { points.push_back(m_chordPoint); }

  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override
  {
    // Lengths in the plane scale as its first axis does.
    KaGeVector3d axis(ocs(0, 0), ocs(1, 0), ocs(2, 0));
    axis.transformBy(xform);
    const double length = axis.length();
    m_chordPoint.transformBy(xform);
    m_leaderLength *= length;
    this->m_measurement *= length;
    (void)newOcs;
  }

  // A radius from the centre, a diameter from the far side: the distance either way.
  double computeMeasurement() const override { return this->m_defPoint.distanceTo(m_chordPoint); }

  void auditKind(KaDbAuditInfo* pAudit) override
  {
    kaEntityAuditPoint(pAudit, this->m_id, L"DIMENSION", L"chordPoint", m_chordPoint, this->m_defPoint);
    kaEntityAuditReal(pAudit, this->m_id, L"DIMENSION", L"leaderLength", m_leaderLength, -1e300, 1e300, 0.0);
  }

  // DWG: the points in the files' order.
  static KaResult dwgIn(Object* pObject, KaDbDwgFiler* pFiler)
  {
    Self* p = Self::getImpl(pObject);
    p->m_defPoint = pFiler->rdPoint3d();
    p->m_chordPoint = pFiler->rdPoint3d();
    p->m_leaderLength = pFiler->rdDouble();
    return eOk;
  }

  static void dwgOut(const Object* pObject, KaDbDwgFiler* pFiler)
  {
    const Self* p = Self::getImpl(pObject);
    pFiler->wrPoint3d(p->m_defPoint);
    pFiler->wrPoint3d(p->m_chordPoint);
    pFiler->wrDouble(p->m_leaderLength);
  }

  KaGePoint3d m_chordPoint{};
  double m_leaderLength{};
};

#endif
