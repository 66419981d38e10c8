#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VP_TAB_REC_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VP_TAB_REC_H

#include "KaDbAbstractViewportDataForAbstractViewTabRec.h"
#include "KaRxMembers.h"

// View data of viewport table records (tiled model-space viewports).
class KA_EXPORT KaDbAbstractViewportDataForDbVpTabRec : public KaDbAbstractViewportDataForAbstractViewTabRec
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForDbVpTabRec);

#define KA_VPD_GET(Type, name) Type name(const KaRxObject* pViewport) const override;
#define KA_VPD_SET(Type, name) void name(KaRxObject* pViewport, Type value) const override;
#include "KaDbAbstractViewportDataSettings.inc"
#undef KA_VPD_GET
#undef KA_VPD_SET

  // The drawing's model-space UCS when the record does not keep its own.
  KaDbObjectId ucsName(const KaRxObject* pViewport) const override;
  void getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis,
              KaGeVector3d& yAxis) const override;
  double elevation(const KaRxObject* pViewport) const override;
  // What a model-space viewport plots with: the model layout; 122 outside a database.
  KaDbObjectPtr plotDataObject(const KaRxObject* pViewport, bool forWrite) const override;
};

#endif
