#ifndef KA_DB_SH_BOX_H
#define KA_DB_SH_BOX_H

#include "KaDbObject.h"

// A box that a solid's history made (ACSH_BOX_CLASS, a node of the history's evaluation graph): the node's
// transform, colour and material, and the box's length, width and height. DXF 2013 and later hold it in
// the form drawings give; its DWG form is known from no drawing: read from DWG it stays the proxy the file
// gave, and a DWG file is refused it, named.
class KaDbShBox : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbShBox);

  KaDbShBox();

  KaInt32 nodeId() const;
  void transform(double out[16]) const;
  KaDbObjectId materialId() const;
  double length() const;
  double width() const;
  double height() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbShBoxPtr = KaSmartPtr<KaDbShBox>;

#endif
