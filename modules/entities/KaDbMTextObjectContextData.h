#ifndef KA_DB_MTEXT_OBJECT_CONTEXT_DATA_H
#define KA_DB_MTEXT_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// What an annotative MTEXT keeps per annotation scale: attachment, direction, location, its frame and
// extents, and its columns.
class KaDbMTextObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbMTextObjectContextData);

  KaDbMTextObjectContextData();

  KaInt16 attachment() const;
  KaGeVector3d direction() const;
  KaGePoint3d location() const;
  double width() const;
  double definedHeight() const;
  KaInt16 columnType() const;
  KaInt32 columnCount() const;
  // Attachments outside 1..9 are refused (invalid input).
  KaResult setAttachment(KaInt16 attachment);
  // A zero or unfinite direction is refused (invalid input).
  KaResult setDirection(const KaGeVector3d& direction);
  void setLocation(const KaGePoint3d& location);
  void setWidth(double width);
  void setDefinedHeight(double height);

  // From data of this class: all of it; from an MTEXT: its frame and columns; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMTextObjectContextDataPtr = KaSmartPtr<KaDbMTextObjectContextData>;

#endif
