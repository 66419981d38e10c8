/*
 * Carries the data and behaviour shared by two kinds of linear dimension, chosen by the Kind
 * template argument. The hooks for points, transform, measurement and audit override virtuals of
 * the base, and the two origins with the normal determine the measured length.
 */
#ifndef KA_DB_LINEAR_DIMENSION_IMPL_H
#define KA_DB_LINEAR_DIMENSION_IMPL_H

#include "KaDbDimensionKindImpl.h"
#include "KaDbEntityFilingSteps.h"

#include "KaGeMatrix3d.h"

#include <cmath>

// The record of an aligned or a rotated dimension: two extension line origins, a rotation and an
// oblique angle, alike in both kinds.
template <class Object, class Self, int Kind>
class KaDbLinearDimensionImpl : public KaDbDimensionKindImpl<Object, Self, Kind>
{
public:
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
  {
    return kaEntityReadAngleGroup(pFiler, groupCode, 50, m_rotation) ||
           kaEntityReadAngleGroup(pFiler, groupCode, 52, m_oblique);
  }

  void kindPoints(std::vector<KaGePoint3d>& points) const override
  {
    points.push_back(m_xLine1);
    points.push_back(m_xLine2);
  }

  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override
  {
    // Lengths in the plane scale as its first axis does.
    KaGeVector3d axis(ocs(0, 0), ocs(1, 0), ocs(2, 0));
    // The first column of ocs is the plane's X axis, and its length after the transform is the
    // scale for m_measurement: 2 turns 5 into 10.
    axis.transformBy(xform);
    const double length = axis.length();
    m_xLine1.transformBy(xform);
    m_xLine2.transformBy(xform);
    m_rotation = KaDbDimensionImpl::transformAngle(m_rotation, xform, ocs, newOcs);
    m_oblique = KaDbDimensionImpl::transformAngle(m_oblique, xform, ocs, newOcs);
    this->m_measurement *= length;
  }

  double computeMeasurement() const override
  {
    KaGeVector3d span = m_xLine2 - m_xLine1;
    const KaGeVector3d normal = this->m_normal;
    // Drops the part of the span along the normal, so origins at different heights are measured
    // within the dimension's plane.
    span -= normal * span.dotProduct(normal);
    if (Kind != 0)
      return span.length();
    // Kind 0 measures along the rotation direction, turned from plane to world axes. For origins
    // (0, 0, 0) and (3, 4, 0), normal Z and rotation 0 it gives 3; another Kind gives the full 5.
    // The absolute value makes the origins' order irrelevant.
    KaGeVector3d along(std::cos(m_rotation), std::sin(m_rotation), 0.0);
    along.transformBy(kaEntityOcsToWorld(normal));
    return std::fabs(span.dotProduct(along));
  }

  void auditKind(KaDbAuditInfo* pAudit) override
  {
    // An origin that fails the audit is offered the definition point as its replacement.
    kaEntityAuditPoint(pAudit, this->m_id, L"DIMENSION", L"xLine1Point", m_xLine1, this->m_defPoint);
    kaEntityAuditPoint(pAudit, this->m_id, L"DIMENSION", L"xLine2Point", m_xLine2, this->m_defPoint);
    kaEntityAuditReal(pAudit, this->m_id, L"DIMENSION", L"rotation", m_rotation, -1e300, 1e300, 0.0);
    kaEntityAuditReal(pAudit, this->m_id, L"DIMENSION", L"oblique", m_oblique, -1e300, 1e300, 0.0);
  }

  KaGePoint3d m_xLine1{};
  KaGePoint3d m_xLine2{};
  double m_rotation{};
  double m_oblique{};
};

#endif
