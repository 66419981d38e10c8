#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEWPORT_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_DB_VIEWPORT_H

#include "KaDbAbstractViewportData.h"
#include "KaRxMembers.h"

// View data of viewport entities. Setters make a viewport open for read writable for the call.
class KA_EXPORT KaDbAbstractViewportDataForDbViewport : public KaDbAbstractViewportData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForDbViewport);

#define KA_VPD_GET(Type, name) Type name(const KaRxObject* pViewport) const override;
#define KA_VPD_SET(Type, name) void name(KaRxObject* pViewport, Type value) const override;
#include "KaDbAbstractViewportDataOps.inc"
#undef KA_VPD_GET
#undef KA_VPD_SET
  void getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis,
              KaGeVector3d& yAxis) const override;
  bool setUcs(KaRxObject* pViewport, KaDb::OrthographicView view, const KaDbDatabase* pDb) const override;
  bool setUcs(KaRxObject* pViewport, const KaDbObjectId& ucsId) const override;
  void setUcs(KaRxObject* pViewport, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
              const KaGeVector3d& yAxis) const override;
  void setView(KaRxObject* pViewport, const KaGePoint3d& target, const KaGeVector3d& direction,
               const KaGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
               const KaGeVector2d& viewOffset) const override;
  // Its own UCS's stored type, whatever the base UCS; 0 when it keeps none.
  KaDb::OrthographicView orthoUcs(const KaRxObject* pViewport, const KaDbDatabase* pDb) const override;
  void frozenLayers(const KaRxObject* pViewport, KaDbObjectIdArray& layers) const override;
  void setFrozenLayers(KaRxObject* pViewport, const KaDbObjectIdArray& layers) const override;
  // The world extents of what the viewport shows (the sheet for its overall viewport, else model space),
  // else its layout's; always true, the box untouched when neither has any. Without a database: 122.
  bool viewExtents(const KaRxObject* pViewport, KaGeExtents3d& extents) const override;
  // In the viewport's eye frame; the overall viewport's box takes in its sheet's other viewports.
  bool plotExtents(const KaRxObject* pViewport, KaGeExtents3d& extents, bool extendOnly, bool& valid,
                   const KaGeMatrix3d* pMatrix = nullptr) const override;
  std::intptr_t annotationScale(const KaRxObject* pViewport) const override;
  KaDbObjectId setSun(KaRxObject* pViewport, KaDbObject* pSun) const override;
  void toneOperatorParameters(const KaRxObject* pViewport, KaGiToneOperatorParameters& params) const override;
  void setToneOperatorParameters(KaRxObject* pViewport, const KaGiToneOperatorParameters& params) const override;
  // The layout for the sheet's own viewport, else the viewport; null when its owner is no block.
  KaDbObjectPtr plotDataObject(const KaRxObject* pViewport, bool forWrite) const override;
};

// Grows the box by the sheet rectangles of the other viewports of the layout of pViewport when that is
// its overall viewport, each taken into pMatrix (else the eye frame of pView through pData); the
// viewports that count are visible, or on. False when the layout does not open.
KA_EXPORT bool kadbExtendPlotExtentsForOverallViewport(const KaDbAbstractViewportData* pData, const KaRxObject* pView,
                                                      const KaRxObject* pViewport, KaGeExtents3d& extents,
                                                      bool& valid, const KaGeMatrix3d* pMatrix);

#endif
