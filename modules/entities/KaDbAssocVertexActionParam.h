#ifndef KA_DB_ASSOC_VERTEX_ACTION_PARAM_H
#define KA_DB_ASSOC_VERTEX_ACTION_PARAM_H

#include "KaDbObject.h"
#include "KaGePoint3d.h"

// A parameter of an association action naming one vertex of a geometry through one dependency, with the
// point it last had. DWG 2013 and later and DXF 2013 and later hold it; older targets get a proxy.
class KaDbAssocVertexActionParam : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocVertexActionParam);

  KaDbAssocVertexActionParam();

  KaString name() const;
  KaDbObjectId dependency() const;
  KaGePoint3d vertexPoint() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // Takes the head form of the version saved.
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbObject::decomposeForSave;
};

using KaDbAssocVertexActionParamPtr = KaSmartPtr<KaDbAssocVertexActionParam>;

#endif
