#ifndef KA_DB_LINETYPE_TABLE_RECORD_H
#define KA_DB_LINETYPE_TABLE_RECORD_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTableRecord.h"
#include "KaGeVector2d.h"

class KaDbLinetypeTableRecordImpl;
class KaGiLinetypeDash;

// One named line pattern of the drawing: a description, an alignment, the length of one repeat and up
// to 127 dashes, each of which may carry a shape or a text.
class KA_EXPORT KaDbLinetypeTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbLinetypeTableRecord);

  KaDbLinetypeTableRecord();

  static constexpr int kMaxDashes = 127;
  // What DXF of any version holds of the dash list.
  static constexpr int kMaxDxfDashes = 12;

  KaString comments() const;
  void setComments(const KaString& comments);
  bool isScaledToFit() const;
  void setIsScaledToFit(bool scaledToFit);
  // The stored length; while it is zero, the sum of the dashes' absolute lengths.
  double patternLength() const;
  void setPatternLength(double length);

  int numDashes() const;
  // 0..127; every dash becomes empty.
  void setNumDashes(int count);
  double dashLengthAt(int index) const;
  void setDashLengthAt(int index, double length);
  KaDbObjectId shapeStyleAt(int index) const;
  void setShapeStyleAt(int index, const KaDbObjectId& styleId);
  // 0 unless the dash carries a shape.
  KaUInt16 shapeNumberAt(int index) const;
  void setShapeNumberAt(int index, KaUInt16 shapeNumber);
  KaGeVector2d shapeOffsetAt(int index) const;
  void setShapeOffsetAt(int index, const KaGeVector2d& offset);
  double shapeScaleAt(int index) const;
  void setShapeScaleAt(int index, double scale);
  double shapeRotationAt(int index) const;
  void setShapeRotationAt(int index, double rotation);
  bool shapeIsUcsOrientedAt(int index) const;
  void setShapeIsUcsOrientedAt(int index, bool ucsOriented);
  bool shapeIsUprightAt(int index) const;
  void setShapeIsUprightAt(int index, bool upright);
  KaString textAt(int index) const;
  void setTextAt(int index, const KaString& text);

  KaResult subErase(bool erasing) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;
  KaGiDrawable* drawable() override { return this; }
  // Bits that tell the drawer which linetype this is of its drawing.
  enum LinetypeAttributes : unsigned
  {
    kByBlockLinetype = 0x20000,
    kByLayerLinetype = 0x40000,
    kContinuousLinetype = 0x80000,
    kScaledToFitLinetype = 0x100000
  };
  // The continuous, ByLayer or ByBlock linetype of its drawing says so alone; any other says whether it is
  // scaled to fit.
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  // DXF before 2013 keeps the upright flags of the dashes in a round-trip xrecord.
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::SaveType saveType, KaDb::DwgVersion version,
                                          KaDbObjectId& replacementId, bool& exchangeXData) override;

private:
  KaDbLinetypeTableRecordImpl* impl() const;
  // 28 for an index outside the dashes.
  void checkIndex(int index) const;
  // The dash after checkIndex and the read/write check; the list's own check only.
  KaGiLinetypeDash& readDash(int index) const;
  KaGiLinetypeDash& writeDash(int index);
  KaGiLinetypeDash& readListedDash(int index) const;
  KaGiLinetypeDash& writeListedDash(int index);
};

using KaDbLinetypeTableRecordPtr = KaSmartPtr<KaDbLinetypeTableRecord>;

#endif
