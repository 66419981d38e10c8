#ifndef KA_DB_DIMENSION_IMPL_H
#define KA_DB_DIMENSION_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbDimension;
class KaGeMatrix3d;

// The record every dimension kind's record derives from, filed as KaDbClassDescription<KaDbDimension>
// says (KaDbDimension.cpp); the kinds add their points and say what they do with them.
class KaDbDimensionImpl : public KaDbEntityImpl
{
public:
  static KaDbDimensionImpl* getImpl(const KaDbDimension* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  // The values of its context data at a scale (KaDb*ObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  // The kind's part.
  virtual int kind() const = 0;
  virtual const wchar_t* dxfName() const { return L"DIMENSION"; }
  // An R12 group of the kind's fields (files of R12 have no markers).
  virtual bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) = 0;
  // World points of the kind.
  virtual void kindPoints(std::vector<KaGePoint3d>& points) const = 0;
  // The kind's points moved; ocs and newOcs take the plane's points to the world before and after.
  virtual void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) = 0;
  virtual void auditKind(KaDbAuditInfo* pAudit) = 0;
  // The kind R12 files give it (the newer kinds take the nearest older one).
  virtual int r12Kind() const { return kind(); }
  // What the kind's points measure: a length, or an angle in radians.
  virtual double computeMeasurement() const = 0;
  // Files before 2000 hold no measurement: it is worked out from the points once they are read.
  void measureAfterRead(int version, int filerType);

  KaDbObjectId resolveBlock() const;
  // The look-up of a block known only by name until the drawing has its table, and the name of a block
  // looked up: the dimension's and its context data's.
  static KaDbObjectId resolveBlockNamed(KaDbDatabase* pDb, KaDbObjectId& blockId, KaString& blockName);
  static KaString blockNameOf(const KaDbObjectId& blockId, const KaString& blockName);
  // The style named before the drawing's styles were read is looked up when asked for.
  KaDbObjectId resolveStyle() const;
  KaString blockName() const;
  KaString styleName() const;
  // The angle at the centre from the direction of a to that of b, turning about the normal the way that
  // passes through the third point (either way when it lies on neither side).
  static double angleThrough(const KaGePoint3d& center, const KaGePoint3d& a, const KaGePoint3d& b,
                             const KaGePoint3d& through, const KaGeVector3d& normal);
  // The plane's angle of a world direction (radians, [0, 2 pi)).
  static double planeAngle(const KaGeVector3d& direction, const KaGeVector3d& normal);
  // The plane's angle of a direction after the transform, from the angle before.
  static double transformAngle(double angle, const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs,
                               const KaGeMatrix3d& newOcs);

  KaInt16 m_version = 0;
  mutable KaDbObjectId m_blockId;
  mutable KaString m_blockName;
  mutable KaDbObjectId m_styleId;
  KaString m_styleName;
  KaGePoint3d m_defPoint;
  KaGePoint3d m_textMid;
  KaGePoint3d m_clonePoint;
  KaInt16 m_flags = 0;
  KaInt16 m_attachment = 5;
  KaInt16 m_lineSpacingStyle = 1;
  double m_lineSpacingFactor = 1.0;
  double m_measurement = 0.0;
  KaInt16 m_flag73 = 0;
  KaInt16 m_flipArrow1 = 0;
  KaInt16 m_flipArrow2 = 0;
  KaString m_text;
  double m_textRotation = 0.0;
  double m_horizontalRotation = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaGePoint3d m_insScale{1.0, 1.0, 1.0};
  double m_insRotation = 0.0;
};

#endif
