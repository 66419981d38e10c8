#ifndef KA_DB_FCF_OBJECT_CONTEXT_DATA_H
#define KA_DB_FCF_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// What an annotative feature control frame keeps per annotation scale: its location and direction
// (world coordinates).
class KaDbFcfObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbFcfObjectContextData);

  KaDbFcfObjectContextData();

  KaGePoint3d location() const;
  void setLocation(const KaGePoint3d& location);
  KaGeVector3d direction() const;
  // A zero or unfinite direction is refused (invalid input).
  KaResult setDirection(const KaGeVector3d& direction);

  // From data of this class: all of it; from a frame: its placement; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbFcfObjectContextDataPtr = KaSmartPtr<KaDbFcfObjectContextData>;

#endif
