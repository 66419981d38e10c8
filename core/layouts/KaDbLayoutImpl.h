#ifndef KA_DB_LAYOUT_IMPL_H
#define KA_DB_LAYOUT_IMPL_H

#include "KaDbObjectIterator.h"
#include "KaDbPlotSettingsImpl.h"
#include "KaGeExtents3d.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaUCSInfo.h"

#include <vector>

class KaDbLayout;
class KaGeMatrix3d;
class KaDbDictionary;

// The state of a layout: its plot settings, then its sheet's own header values, name, tab and block.
class KA_EXPORT KaDbLayoutImpl : public KaDbPlotSettingsImpl, public KaUCSInfo
{
public:
  static KaDbLayoutImpl* getImpl(const KaDbLayout* pLayout);
  static constexpr KaInt32 kPreviewRecordType = 0;

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool isModelLayout() const override;
  void audit(KaDbAuditInfo* pAudit) override;
  // Before R2000 the layout block points to itself ("ACAD_LAYOUTSELFREF"); up to R2010 the thumbnail goes
  // into the layout's "ZUZO_XREC_LAYOUTTHUMBNAIL" as a bitmap, from 2013 into the drawing's data-storage
  // records (type kPreviewRecordType, by the layout's handle) as PNG. Loading takes these forms back.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // None of < > / \ " : ; ? * | , = and the back quote.
  static bool isValidLayoutName(const KaString& name, KaDbDatabase* pDb);
  // Enters the layout under its name, renamed "LayoutN" while the name is taken; it takes the last tab.
  static void insertIntoLayoutDictionary(KaDbLayout* pLayout, KaDbDictionary* pDict);
  // The viewport list without erased entries; its first entry is the overall viewport.
  std::vector<KaDbObjectId> liveViewports() const;
  // The first viewport of the activity list that is not erased.
  KaDbObjectId activeViewport() const;

  // What the viewports answer about themselves: the layouts sit below them. Without them the lists
  // are rebuilt from the block alone and a change of the active viewport leaves the header alone.
  struct ViewportHooks
  {
    // Builds both lists from the numbers and statuses a file gave the block's viewports; false when
    // none of them came with such values.
    bool (*buildFromFile)(const KaDbLayout* pLayout) = nullptr;
    // Brings the header in line with the viewport made active: paper space for the overall one.
    void (*syncActive)(const KaDbObjectId& viewportId, bool overall) = nullptr;
    // The non-rectangular clipping entity of a viewport; null for another object.
    KaDbObjectId (*clipEntityOf)(const KaDbObjectId& viewportId) = nullptr;
    // Whether a viewport is on; false for another object.
    bool (*viewportOn)(const KaDbObjectId& viewportId) = nullptr;
    // The viewport part of a paper layout's activation: its overall viewport made (or brought back),
    // sized and synchronised, the active one synchronised.
    void (*activatePaper)(KaDbLayout* pLayout) = nullptr;
    // Gives a viewport or VPORT record its scene objects (a sun) when it has none.
    void (*initializeSceneObjects)(KaDbObject* pView) = nullptr;
    // The target a view keeps (a viewport's view target, a record's target point) and the world-to-eye
    // matrix of its view data; false for an object without view data.
    bool (*eyeFrame)(const KaDbObject* pView, KaGePoint3d& target, KaGeMatrix3d& worldToEye) = nullptr;
  };
  static void setViewportHooks(const ViewportHooks& hooks);
  static const ViewportHooks& viewportHooks();

  // The lists are a cache of the block: they count as valid while both have the same size. A stale
  // pair is rebuilt in block order, the former active viewport kept in front. Needs read access only.
  bool listsValid() const { return m_viewports.size() == m_activity.size(); }
  static KaDbLayoutImpl* validateLists(const KaDbLayout* pLayout);
  static void invalidateLists(const KaDbLayout* pLayout);
  // The lists in block order, erased viewports included.
  static void rebuildFromBlock(const KaDbLayout* pLayout);
  static KaDbObjectIteratorPtr newViewportsIterator(const KaDbLayout* pLayout, bool skipErased);
  static KaDbObjectIteratorPtr newViewportsActivityIterator(const KaDbLayout* pLayout);

  // The layout became current: the model layout synchronises the header with the "*Active" viewport
  // record (made when missing); a paper layout gives the header its PSLTSCALE, PLIMCHECK, PINSBASE,
  // limits and extents, and its viewports their turn (ViewportHooks::activatePaper).
  static void activated(KaDbLayout* pLayout);
  // The first showing of the layout: its active viewport (the model space's "*Active" record) gets its
  // scene objects, and the view records' cameras are brought up to date when the camera module is there.
  static void onInitialActivation(KaDbLayout* pLayout);
  // A paper of no size gets A4 (metric) or Letter, rotated, with their margins and paper limits; true
  // when it did. Stored straight into the record: no write check, no undo.
  static bool setupPaperSettings(KaDbLayout* pLayout, KaDbDatabase* pDb);
  // The sheet and its margins in paper-space units, rotated as the layout plots: four corners each.
  void getBorderMarginRotatedRects(KaGePoint3d paper[4], KaGePoint3d margin[4]) const;
  // Adds the sheet's corners (z 0) to the extents.
  static void getLayoutPaperExtents(const KaDbLayout* pLayout, KaGeExtents3d& extents);
  // Millimetres per paper-space unit.
  double psUnitToMM() const;

  KaGePoint2d m_limMin;
  KaGePoint2d m_limMax;
  KaGePoint3d m_insBase;
  KaGePoint3d m_extMin;
  KaGePoint3d m_extMax;
  KaUInt16 m_layoutFlags = 1;
  KaUInt16 m_stateFlags = 0;
  KaInt32 m_tabOrder = 0;
  KaString m_layoutName;
  KaDbSoftPointerId m_blockId;
  std::vector<KaDbObjectId> m_viewports;
  std::vector<KaDbObjectId> m_activity;
  KaDbDxfReadState m_layoutDxfRead;
  // The sheet's preview as a device-independent bitmap and as PNG; either may be empty. A part made from the
  // other is kept beside it.
  std::vector<KaUInt8> m_thumbnailBmp;
  std::vector<KaUInt8> m_thumbnailPng;
  // Set or cleared since the file gave it: the file's own record no longer stands for it.
  bool m_previewChanged = false;
};

#endif
