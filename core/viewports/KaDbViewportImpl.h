#ifndef KA_DB_VIEWPORT_IMPL_H
#define KA_DB_VIEWPORT_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGeVector2d.h"
#include "KaViInfo.h"

class KaDbViewport;
class KaGsView;
class KaResBuf;

// The state of a paper-space viewport: the view it shares with VIEW and VPORT records, its rectangle,
// snap and grid, frozen layers, clipping entity and status word.
class KA_EXPORT KaDbViewportImpl : public KaDbEntityImpl, public KaViInfo
{
public:
  // What the layouts answer about their viewport lists. Without them (no layout installed its
  // answers) the viewport falls back on the values read from DXF, else on its place among the
  // viewports of its block.
  struct LayoutLists
  {
    // 1-based place in the layout's list, erased skipped unless counted; -1 when not listed.
    KaInt16 (*vpNumber)(const KaDbViewport* pViewport, bool countErased) = nullptr;
    // 0 off, else the rank among the viewports that are on in activity order; -1 beyond MAXACTVP.
    KaInt16 (*vpStatusField)(const KaDbViewport* pViewport) = nullptr;
    // Enters a viewport closed for the first time (or brought back) in the layout's lists.
    void (*onViewportAdded)(KaDbViewport* pViewport) = nullptr;
  };
  static void setLayoutLists(const LayoutLists& lists);
  static const LayoutLists& layoutLists();

  KaDbViewportImpl();
  static KaDbViewportImpl* getImpl(const KaDbViewport* pViewport);

  // The layout of the viewport's block; null when the owner is no block record.
  static KaDbObjectId layoutId(const KaDbViewport* pViewport);
  static bool isOverallVport(const KaDbViewport* pViewport);
  // 1 view not plan (direction or twist), 2 render mode not 0, 4 perspective; 0 for others than the
  // overall viewport.
  static int isOverallInvalid(const KaDbViewport* pViewport);
  static void fixOverallParams(KaDbViewport* pViewport, int flags);
  static KaInt16 statusField(const KaDbViewport* pViewport);
  static KaInt16 number(const KaDbViewport* pViewport, bool countErased);
  static void setUcsFollow(KaDbViewport* pViewport, bool on);
  // The header follows the viewport made active. Paper space (the overall viewport): its view is made
  // plan again when it is not, then PELEVATION and the paper-space UCS (the layout's too when that
  // changed). Model space: ELEVATION and the model-space UCS; when that changed and follow is true,
  // every unlocked UCS-follow viewport of the layout but the overall one turns to the plan view of
  // the new UCS and zooms to the extents. Both end by giving the viewport its scene objects (a sun).
  static void syncPs(KaDbViewport* pViewport, bool flag);
  static void syncMs(KaDbViewport* pViewport, bool noFollow);
  static void syncPsUcs(KaDbViewport* pViewport);
  static void syncMsUcs(KaDbViewport* pViewport, bool noFollow);
  // The "2dWireframe" visual style, its dictionary made when missing; null when there is none.
  static KaDbObjectId wireframeStyle(KaDbDatabase* pDb);

  // The MVIEW block of "ACAD" extended data (1001 "ACAD" first) from the viewport's values; frozen
  // layers by name, or by handle when layerHandles.
  KaSmartPtr<KaResBuf> getAcadMviewXdata(bool layerHandles) const;
  // Takes an MVIEW block out of the stored "ACAD" data into the fields; false when there was none.
  // A malformed block is dropped from its start on, named as a warning.
  bool applyMviewXdata(KaDbViewport* pViewport);
  // Removes a stored MVIEW block (an earlier save conversion's) without applying it.
  void removeMviewXdata();

  // Before a save to a version that holds annotative objects as copies per scale (to 2007): the layers of
  // the other scales' copies are frozen in a viewport with an annotation scale (not the sheet's own).
  void freezeOtherScaleLayers(KaDbViewport* pViewport, KaDb::SaveType saveType, KaDb::DwgVersion version);
  // Before a save to 2004 or older: what the version cannot hold goes into the round-trip xrecord (with
  // SAVEROUNDTRIP, in DWG only at R14 and older, never at R12) or is named as left out.
  void writeRoundTrip(KaDbViewport* pViewport, KaDb::SaveType saveType, KaDb::DwgVersion version);
  // After a load: the round-trip xrecord's settings back into the viewport, the xrecord keeping only
  // what was not read (gone when nothing is left). A broken clip section throws 68.
  void readRoundTrip(KaDbViewport* pViewport);

  // Size, snap spacing, the sheet viewport's layer, a saved UCS's axes, clipping without a clip entity.
  void audit(KaDbAuditInfo* pAudit) override;
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void ownedIds(KaDbObjectIdArray& owned) const override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // The viewport's own groups; false for the others.
  bool readGroup(KaDbDxfFiler* pFiler, int groupCode);

  bool statusBit(KaUInt32 bit) const { return (m_status & bit) != 0; }
  void setStatusBit(KaUInt32 bit, bool on) { m_status = on ? (m_status | bit) : (m_status & ~bit); }

  KaDbHardPointerId m_vxId;
  KaGePoint3d m_centerPoint;
  double m_paperWidth = 0.0;
  double m_paperHeight = 0.0;
  KaGePoint2d m_snapBase;
  KaGeVector2d m_snapIncrement{0.5, 0.5};
  KaGeVector2d m_gridIncrement{0.0, 0.0};
  double m_snapAngle = 0.0;
  KaUInt16 m_circleSides = 100;
  KaDbObjectIdArray m_frozenLayers;
  KaDbHardPointerId m_clipEntityId;
  KaUInt32 m_status = 0x88060;
  KaString m_plotStyleSheet;
  KaString m_effectivePlotStyleSheet;
  bool m_ucsPerViewport = true;
  bool m_ucsIconAtOriginFiled = false;
  KaInt16 m_snapIsoPair = 0;
  KaInt16 m_statusAsRead = -1;
  KaInt16 m_numberAsRead = -1;
  KaInt16 m_shadePlotMode = 0;
  bool m_pendingRegistration = false;
  KaGsView* m_pGsView = nullptr;
  bool m_inOwnData = false;
};

#endif
