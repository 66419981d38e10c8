#ifndef KA_DB_VIEWPORT_TABLE_RECORD_IMPL_H
#define KA_DB_VIEWPORT_TABLE_RECORD_IMPL_H

#include "KaDbAbstractViewTableRecordImpl.h"

class KaDbFiler;
class KaDbViewportTableRecord;
class KaGsView;

class KA_EXPORT KaDbViewportTableRecordImpl : public KaDbAbstractViewTableRecordImpl
{
public:
  // The width of a viewport is its height over this ratio of the default drawing area.
  static constexpr double kAspectDivisor = 0.5068493151;

  enum GridFlags : KaUInt16
  {
    kGridBeyondLimits = 0x1,
    kGridAdaptive = 0x2,
    kGridSubdivideBelowSpacing = 0x4,
    kGridFollowsDynamicUcs = 0x8,
  };

  KaDbViewportTableRecordImpl();

  static KaDbViewportTableRecordImpl* getImpl(const KaDbViewportTableRecord* pRecord);
  // ELEVATION and the model-space UCS from the record; when the UCS changed and keepFollowers is
  // false, every record of the table with UCS follow on turns to the plan view of the new UCS and
  // zooms to the extents.
  // Ends by giving the record its scene objects (a sun) through the hook the viewports install.
  static void sync(KaDbViewportTableRecord* pRecord, bool keepFollowers);
  using SceneObjectsHook = void (*)(KaDbObject* pView);
  static void setSceneObjectsHook(SceneObjectsHook hook);

  // The values of a new drawing's viewport for the measurement system (0 imperial, else metric).
  static void setDefaultVar(KaDbViewportTableRecord* pRecord, int measurement);
  // Corners outside (0,0)..(1,1) or not in order become the whole area, reported through the filer's
  // audit when it has one.
  static void checkTileModeCorners(KaDbViewportTableRecord* pRecord, KaDbFiler* pFiler);

  void audit(KaDbAuditInfo* pAudit) override;
  // DWG R13 and R14 hold no UCS per viewport: it travels in the round-trip xrecord, and comes back.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbAbstractViewTableRecordImpl::verifyName;
  // "*Active" is a name of its own.
  void verifyName(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaGePoint2d m_lowerLeft;
  KaGePoint2d m_upperRight{1.0, 1.0};
  KaGePoint2d m_snapBase;
  KaGePoint2d m_snapSpacing{0.5, 0.5};
  KaGePoint2d m_gridSpacing{0.5, 0.5};
  double m_snapAngle = 0.0;
  KaUInt16 m_circleSides = 100;
  KaInt16 m_snapPair = 0;
  KaGsView* m_pGsView = nullptr;
  bool m_fastZoom = true;
  bool m_iconOn = true;
  bool m_iconAtOrigin = true;
  bool m_gridOn = false;
  bool m_snapOn = false;
  bool m_isometricSnap = false;
  bool m_extraIconFlag = false; // DXF 74 bit 4: carried, not interpreted
  KaUInt16 m_gridFlags = kGridBeyondLimits | kGridAdaptive;
  bool m_r12 = false; // while reading the R12 form
};

#endif
