#ifndef KA_DB_ANNOTATION_SCALE_H
#define KA_DB_ANNOTATION_SCALE_H

#include "KaDbAnnotationScaleImpl.h"
#include "KaDbObjectContext.h"

// An annotation scale as a context of the collection "ACDB_ANNOTATIONSCALES". With a scale object (its
// scale id) the units are the object's; without one, its own.
class KA_EXPORT KaDbAnnotationScale : public KaDbObjectContext
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotationScale);

  // The own name when it has one, else the scale object's.
  KaString getName() const override;
  // The own name, and the scale object's (which records undo) when there is one; 0.
  KaResult setName(const KaString& name) override;
  std::intptr_t uniqueIdentifier() const override;
  KaString collectionName() const override;
  virtual double getPaperUnits() const;
  // 5 (invalid input) for units of 0 or less, nothing changed.
  virtual KaResult setPaperUnits(double units);
  virtual double getDrawingUnits() const;
  virtual KaResult setDrawingUnits(double units);
  // The scale object's ratio; without one the own, and 310 when the own drawing units are zero.
  virtual KaResult getScale(double& scale) const;
  virtual bool getIsTemporaryScale() const;
  virtual bool matchScaleId(std::intptr_t id) const;
  // From a context: its record; from a scale object: its name, units and flags; from anything else: nothing.
  void copyFrom(const KaRxObject* pSource) override;

  KaDbAnnotationScaleImpl& record() { return m_record; }
  const KaDbAnnotationScaleImpl& record() const { return m_record; }

private:
  KaDbAnnotationScaleImpl m_record;
};


#endif
