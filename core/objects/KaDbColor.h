#ifndef KA_DB_COLOR_H
#define KA_DB_COLOR_H

#include "KaCmColor.h"
#include "KaDbObject.h"

// One named colour of a drawing; the colour dictionary holds one per name, under the colour's key.
class KA_EXPORT KaDbColor : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbColor);

  KaDbColor();

  const KaCmColor& cmColor() const;
  void setColor(const KaCmColor& color);
  KaCmEntityColor entityColor() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbColorPtr = KaSmartPtr<KaDbColor>;

#endif
