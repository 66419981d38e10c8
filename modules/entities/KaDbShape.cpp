/*
 * Files, audits, edits and transforms a shape entity. DXF goes field by field through the kSteps
 * table, with dxfReadOwn taking the normal and the two angles, while DWG goes as one block through
 * dwgInBody and dwgOutBody. Setters that can refuse a value check it before they open the object
 * for writing, so a refused call changes nothing. The position is kept in world coordinates, the
 * rotation in the plane given by the normal.
 */
#include "KaDbShape.h"
#include "KaDbShapeImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaGeExtents3d.h"

namespace
{
// Declared ahead because the table below names both functions before they are defined.
KaResult dwgInBody(KaDbShape* pShape, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbShape* pShape, KaDbDwgFiler* pFiler);
} // namespace

// DXF: thickness, position, size, name, rotation, width factor, oblique, normal. DWG: position, size,
// rotation, width factor, oblique, thickness, shape number, extrusion, style (the name only in the
// filers of memory, which keep the whole object).
template <>
struct KaDbClassDescription<KaDbShape>
{
  using Base = KaDbEntity;
  using Impl = KaDbShapeImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The plain fields have the DWG operation kNone, and the last step, body, does all the DWG work.
  // A new field therefore needs an entry here for DXF and a line in both body functions for DWG.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbShape"),
      kaField<&Impl::m_thickness, 39, KaDbDwgOp::kNone>("thickness", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("position"),
      kaField<&Impl::m_size, 40, KaDbDwgOp::kNone>("size", 1.0),
      kaField<&Impl::m_name, 2, KaDbDwgOp::kNone>("name"),
      kaAngleDxfStep<KaDbShape, &Impl::m_rotation, 50, true>("rotation"),
      kaField<&Impl::m_widthFactor, 41, KaDbDwgOp::kNone>("width factor", 1.0, {}, kKaDbFieldSkipDefault),
      kaAngleDxfStep<KaDbShape, &Impl::m_oblique, 51, true>("oblique angle"),
      kaCustom<KaDbShape>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDbShape>),
      kaCustom<KaDbShape>("body", dwgInBody, dwgOutBody, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbShape, 33, L"AcDbShape", L"SHAPE")
KA_ENTITY_DEFINE_FILING(KaDbShape)

namespace
{
// The reads follow the order of dwgOutBody exactly, as nothing in the data marks a field.
KaResult dwgInBody(KaDbShape* pShape, KaDbDwgFiler* pFiler)
{
  KaDbShapeImpl* p = KaDbShapeImpl::getImpl(pShape);
  p->m_position = pFiler->rdPoint3d();
  p->m_size = pFiler->rdDouble();
  p->m_rotation = pFiler->rdDouble();
  p->m_widthFactor = pFiler->rdDouble();
  p->m_oblique = pFiler->rdDouble();
  p->m_thickness = pFiler->rdDouble();
  p->m_shapeNumber = pFiler->rdInt16();
  p->m_normal = kaEntityReadNormal(pFiler->rdExtrusion(), pShape->objectId());
  p->m_styleId = pFiler->rdHardPointerId();
  // A DWG file has no name here, so after reading one m_name keeps the value it had. Reading a
  // string from a file would take data that belongs to something else.
  if (pFiler->filerType() != KaDb::kFileFiler)
    p->m_name = pFiler->rdString();
  return eOk;
}

// Writes the number and not the name to a file; other filers get both, so a copy made through them
// loses neither.
void dwgOutBody(const KaDbShape* pShape, KaDbDwgFiler* pFiler)
{
  const KaDbShapeImpl* p = KaDbShapeImpl::getImpl(pShape);
  pFiler->wrPoint3d(p->m_position);
  pFiler->wrDouble(p->m_size);
  pFiler->wrDouble(p->m_rotation);
  pFiler->wrDouble(p->m_widthFactor);
  pFiler->wrDouble(p->m_oblique);
  pFiler->wrDouble(p->m_thickness);
  pFiler->wrInt16(p->m_shapeNumber);
  pFiler->wrExtrusion(p->m_normal);
  pFiler->wrHardPointerId(p->m_styleId);
  if (pFiler->filerType() != KaDb::kFileFiler)
    pFiler->wrString(p->m_name);
}
} // namespace

bool KaDbShapeImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Each helper returns true when it took the group, and the || then stops, so a group is read
  // once at most. False means that none of the three wanted it.
  return kaEntityReadNormalGroup(this, pFiler, groupCode) || kaEntityReadAngleGroup(pFiler, groupCode, 50, m_rotation) ||
         kaEntityReadAngleGroup(pFiler, groupCode, 51, m_oblique);
}

void KaDbShapeImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"SHAPE", L"position", m_position, KaGePoint3d::kOrigin);
  kaEntityAuditPlanar(this, pAudit, L"SHAPE");
  // The last argument is the replacement value: a size of -2.5 offers 2.5, while zero, NaN and the
  // infinities offer 1.0.
  kaEntityAuditReal(pAudit, m_id, L"SHAPE", L"size", m_size, 1e-10, 1e300, std::isfinite(m_size) && m_size < 0.0 ? -m_size : 1.0);
  // The same limits as in setWidthFactor; change them together.
  kaEntityAuditReal(pAudit, m_id, L"SHAPE", L"width factor", m_widthFactor, 0.01, 100.0, 1.0);
  // The field is in radians, so the limit of 85 degrees becomes about 1.4835.
  const double limit = kaEntityRadians(85.0);
  kaEntityAuditReal(pAudit, m_id, L"SHAPE", L"oblique angle", m_oblique, -limit, limit, 0.0);
  // The range is wide enough for many full turns, so it serves to catch absurd values and not to
  // bring angles into one turn.
  kaEntityAuditReal(pAudit, m_id, L"SHAPE", L"rotation", m_rotation, -1e9, 1e9, 0.0);
}

KaDbShape::KaDbShape() : KaDbEntity(new KaDbShapeImpl)
{
  kadbDescribedDefaults<KaDbShape>(*KaDbShapeImpl::getImpl(this));
}

// Defines a getter and a setter for a field that takes any value unchecked. Fields with a limit,
// such as size and width factor, have setters written out below.
#define KA_SHAPE_ACCESSORS(Type, get, set, member)        \
  Type KaDbShape::get() const                             \
  {                                                       \
    assertReadEnabled();                                  \
    return KaDbShapeImpl::getImpl(this)->member;          \
  }                                                       \
  void KaDbShape::set(Type value)                         \
  {                                                       \
    assertWriteEnabled();                                 \
    KaDbShapeImpl::getImpl(this)->member = value;         \
  }

KaGePoint3d KaDbShape::position() const
{
  assertReadEnabled();
  return KaDbShapeImpl::getImpl(this)->m_position;
}

void KaDbShape::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDbShapeImpl::getImpl(this)->m_position = position;
}

KaString KaDbShape::name() const
{
  assertReadEnabled();
  return KaDbShapeImpl::getImpl(this)->m_name;
}

void KaDbShape::setName(const KaString& name)
{
  assertWriteEnabled();
  KaDbShapeImpl::getImpl(this)->m_name = name;
}

KaDbObjectId KaDbShape::styleId() const
{
  assertReadEnabled();
  return KaDbShapeImpl::getImpl(this)->m_styleId;
}

void KaDbShape::setStyleId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbShapeImpl::getImpl(this)->m_styleId = id;
}

KA_SHAPE_ACCESSORS(KaInt16, shapeNumber, setShapeNumber, m_shapeNumber)
KA_SHAPE_ACCESSORS(double, rotation, setRotation, m_rotation)
KA_SHAPE_ACCESSORS(double, oblique, setOblique, m_oblique)
KA_SHAPE_ACCESSORS(double, thickness, setThickness, m_thickness)

double KaDbShape::size() const
{
  assertReadEnabled();
  return KaDbShapeImpl::getImpl(this)->m_size;
}

KaResult KaDbShape::setSize(double size)
{
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // along with zero and negatives; isfinite then refuses infinity.
  if (!(size > 0.0) || !std::isfinite(size))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbShapeImpl::getImpl(this)->m_size = size;
  return eOk;
}

double KaDbShape::widthFactor() const
{
  assertReadEnabled();
  return KaDbShapeImpl::getImpl(this)->m_widthFactor;
}

KaResult KaDbShape::setWidthFactor(double factor)
{
  // The negated range test refuses NaN as well, and infinity lies above the upper limit.
  if (!(factor >= 0.01 && factor <= 100.0))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbShapeImpl::getImpl(this)->m_widthFactor = factor;
  return eOk;
}

KaGeVector3d KaDbShape::normal() const
{
  assertReadEnabled();
  return KaDbShapeImpl::getImpl(this)->m_normal;
}

KaResult KaDbShape::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbShapeImpl::getImpl(this)->m_normal, normal);
}

// Carries the shape's own unit axes through the transform and derives the new normal, rotation,
// size and width factor from the results. A uniform scale by 2 doubles size and thickness and
// keeps the width factor; a stretch by 3 along the text direction alone keeps the size and triples
// the width factor.
KaResult KaDbShape::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbShapeImpl* p = KaDbShapeImpl::getImpl(this);
  const KaGeMatrix3d planeToWorld = kaEntityOcsToWorld(p->m_normal);
  // The baseline direction and its perpendicular, in the plane of the old normal. Both have length
  // 1, so their lengths after the transform are the scale factors.
  KaGeVector3d x(std::cos(p->m_rotation), std::sin(p->m_rotation), 0.0);
  KaGeVector3d y(-std::sin(p->m_rotation), std::cos(p->m_rotation), 0.0);
  x.transformBy(planeToWorld).transformBy(xform);
  y.transformBy(planeToWorld).transformBy(xform);
  // Derived from the moved axes, so a mirror is taken up by the normal: mirroring world X on an
  // unrotated shape with normal +Z gives -Z.
  KaGeVector3d normal = x.crossProduct(y);
  // A transform that flattens the shape is refused before any field changes. This also keeps the
  // division by y.length() below from dividing by zero.
  if (x.isZeroLength() || y.isZeroLength() || normal.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  normal.normalize();
  p->m_position.transformBy(xform);
  KaGeVector3d along = x;
  // The transpose of a rotation matrix is its inverse, so this takes the baseline from world
  // coordinates into the new plane, where atan2 gives its angle.
  along.transformBy(kaEntityOcsToWorld(normal).transpose());
  p->m_rotation = kaEntityNormalAngle(std::atan2(along.y, along.x));
  p->m_size *= y.length();
  // The size has already taken up the scale along y, so only the ratio is left for the width:
  // lengths 3 and 2 multiply the factor by 1.5.
  p->m_widthFactor *= x.length() / y.length();
  p->m_thickness *= y.length();
  p->m_normal = normal;
  return eOk;
}
