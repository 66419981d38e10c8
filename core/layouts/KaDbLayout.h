#ifndef KA_DB_LAYOUT_H
#define KA_DB_LAYOUT_H

#include "KaDbFixedClassMembers.h"
#include "KaDbPlotSettings.h"
#include "KaGePoint3d.h"

#include <vector>

class KaDbLayoutImpl;
class KaGiRasterImage;
class KaDbLayoutUpdater;

// One sheet of a drawing: the model sheet or a paper sheet. Its block holds the sheet's entities; its
// name is its key in "ACAD_LAYOUT"; it keeps its own copy of the sheet's limits, extents, insertion base
// and UCS, and the viewports of its block in creation and activity order.
class KA_EXPORT KaDbLayout : public KaDbPlotSettings
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbLayout);

  KaDbLayout();

  KaString getLayoutName() const;
  // 235 for the model layout; resident: 236 for a name with a forbidden character, 237 when the
  // layout dictionary holds the name already.
  virtual void setLayoutName(const KaString& name);
  int getTabOrder() const;
  // Kept to 16 bits, sign-extended.
  virtual void setTabOrder(int order);
  bool getTabSelected() const;
  virtual void setTabSelected(bool selected);
  KaDbObjectId getBlockTableRecordId() const;
  // The viewport lists go stale: they are rebuilt at their next use.
  virtual void setBlockTableRecordId(const KaDbObjectId& blockId);
  // Enters the layout into the drawing's layout dictionary and links it with the block.
  virtual void addToLayoutDict(KaDbDatabase* pDb, const KaDbObjectId& blockId);
  // A copy entering a dictionary takes a name the dictionary does not hold yet ("Layout<n>" as needed) and
  // the last tab; it keeps its block only when that block was copied with it. Other owners as any object.
  void appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping) override;

  KaGePoint2d getLIMMIN() const;
  KaGePoint2d getLIMMAX() const;
  KaGePoint3d getINSBASE() const;
  KaGePoint3d getEXTMIN() const;
  KaGePoint3d getEXTMAX() const;
  bool getLIMCHECK() const;
  bool getPSLTSCALE() const;
  // The model layout and the current paper layout set the header variable instead (the layout
  // updater copies it back); other layouts keep the value.
  void setLIMMIN(const KaGePoint2d& value);
  void setLIMMAX(const KaGePoint2d& value);
  void setINSBASE(const KaGePoint3d& value);
  void setEXTMIN(const KaGePoint3d& value);
  void setEXTMAX(const KaGePoint3d& value);
  void setLIMCHECK(bool value);
  void setPSLTSCALE(bool value);

  bool annoAllVisible() const;
  void setAnnoAllVisible(bool visible);
  // The sheet's preview bitmap (device-independent bitmap bytes); null and 0 when there is none. A preview
  // held only as PNG is converted (eInvalidInput saying why when it is no readable PNG).
  const void* thumbnailBitmap(KaUInt32& size) const;
  void setThumbnailBitmap(const void* pBytes, KaUInt32 size);
  // The preview as an image; null when there is none, eInvalidInput saying why when its bytes hold no image.
  KaSmartPtr<KaGiRasterImage> getPreviewImage() const;
  // Kept as PNG; null removes the preview.
  void setPreviewImage(const KaGiRasterImage* pImage);
  bool isInitialized() const;
  bool isEmpty() const;

  // The model layout: the "*Active" record of the viewport table; a paper layout: its active viewport.
  KaDbObjectId activeViewportId() const;
  // The one layout updater of the process, which every new drawing has among its reactors.
  static KaDbLayoutUpdater* dbLayoutUpdater();
  void setActiveViewportId(const KaDbObjectId& id);
  // The first viewport of the block: the sheet itself.
  KaDbObjectId overallVportId() const;
  std::vector<KaDbObjectId> getViewportArray() const;
  // The model layout: the header limits; a paper layout: its limits while it has at most its overall
  // viewport, else the extents of its other viewports that are on; A4 or Letter when that gives
  // nothing. 35 (empty extents) outside a database.
  KaResult getGeomExtents(KaGeExtents3d& extents) const;

  // The sheet: the paper filled in the display's background colour, its outline and the margins'.
  // Not drawn for extents, for a plot, outside a drawing's context or for plot types past the layout.
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  bool worldDraw(KaGiWorldDraw* pWd) const override;
  void viewportDraw(KaGiViewportDraw* pVd) const override;
  KaGiDrawable* drawable() override { return this; }

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbLayoutPtr = KaSmartPtr<KaDbLayout>;

class KaDbObjectIterator;
// The viewport lists of a layout go stale: they are rebuilt from its block at their next use.
KA_EXPORT void kadbInvalidateLayoutViewports(const KaDbLayout* pLayout);
// Walks over the viewports in creation order, and in activity order (most recent first); erased ones
// passed over.
KA_EXPORT KaSmartPtr<KaDbObjectIterator> kadbNewViewportsIterator(const KaDbLayout* pLayout);
KA_EXPORT KaSmartPtr<KaDbObjectIterator> kadbNewViewportsActivityIterator(const KaDbLayout* pLayout);

#endif
