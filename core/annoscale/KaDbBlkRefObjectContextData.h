#ifndef KA_DB_BLK_REF_OBJECT_CONTEXT_DATA_H
#define KA_DB_BLK_REF_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector3d.h"

class KaDbBlkRefObjectContextDataImpl;

// The position (in the reference's object coordinates), rotation and scale factors of a block
// reference at one annotation scale.
class KA_EXPORT KaDbBlkRefObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbBlkRefObjectContextData);

  KaDbBlkRefObjectContextData();

  virtual KaGePoint3d positionInEcs() const;
  // The position back in the coordinates a reference of that normal gives its position in.
  KaGePoint3d positionInWcs(const KaGeVector3d& normal) const;
  virtual double rotation() const;
  virtual KaGeScale3d scaleFactors() const;
  virtual void setPositionInEcs(const KaGePoint3d& position);
  virtual void setRotation(double rotation);
  virtual void setScaleFactors(const KaGeScale3d& scale);

  // From data of this class: all of it; from a block reference: its placement; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbBlkRefObjectContextDataPtr = KaSmartPtr<KaDbBlkRefObjectContextData>;

#endif
