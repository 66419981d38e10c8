#ifndef KA_DB_VIEWPORT_TABLE_RECORD_H
#define KA_DB_VIEWPORT_TABLE_RECORD_H

#include "KaDbAbstractViewTableRecord.h"
#include "KaDbFixedClassMembers.h"

class KaGsView;

// One tiled viewport of model space: its rectangle on the screen (fractions of the drawing area), its
// view, snap, grid and UCS icon. Records of one name form a configuration; those named "*Active" the
// current one.
class KA_EXPORT KaDbViewportTableRecord : public KaDbAbstractViewTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbViewportTableRecord);

  KaDbViewportTableRecord();

  KaGePoint2d lowerLeftCorner() const;
  // 5 for a coordinate outside 0..1 (the order of the corners is checked when a file is read).
  void setLowerLeftCorner(const KaGePoint2d& corner);
  KaGePoint2d upperRightCorner() const;
  void setUpperRightCorner(const KaGePoint2d& corner);
  bool ucsFollowMode() const;
  void setUcsFollowMode(bool on);
  KaUInt16 circleSides() const;
  void setCircleSides(KaUInt16 sides);
  bool fastZoomsEnabled() const;
  void setFastZoomsEnabled(bool on);
  bool iconEnabled() const;
  void setIconEnabled(bool on);
  bool iconAtOrigin() const;
  void setIconAtOrigin(bool atOrigin);
  bool gridEnabled() const;
  void setGridEnabled(bool on);
  KaGePoint2d gridIncrements() const;
  void setGridIncrements(const KaGePoint2d& increments);
  bool snapEnabled() const;
  void setSnapEnabled(bool on);
  bool isometricSnapEnabled() const;
  void setIsometricSnapEnabled(bool on);
  KaInt16 snapPair() const;
  void setSnapPair(KaInt16 pair);
  double snapAngle() const;
  void setSnapAngle(double angle);
  KaGePoint2d snapBase() const;
  void setSnapBase(const KaGePoint2d& base);
  KaGePoint2d snapIncrements() const;
  void setSnapIncrements(const KaGePoint2d& increments);
  bool isUcsSavedWithViewport() const;
  void setUcsPerViewport(bool saved);
  bool isGridBoundToLimits() const;
  void setGridBoundToLimits(bool bound);
  bool isGridAdaptive() const;
  void setGridAdaptive(bool adaptive);
  bool isGridSubdivisionRestricted() const;
  void setGridSubdivisionRestricted(bool restricted);
  bool isGridFollow() const;
  void setGridFollow(bool follow);
  KaInt16 gridMajor() const;
  void setGridMajor(KaInt16 major);
  // The transient link to the graphics view that shows the viewport; not undone, filed by the page filer.
  KaGsView* gsView() const;
  void setGsView(KaGsView* pView);

  // "*Active" in any case is a name of its own; no other name may start with an asterisk.
  // Fits the record's view round the drawing's extents with a margin of 1.02; an empty drawing keeps
  // the view.
  void zoomExtents();
  // The active record of a drawing in model space pushes its UCS and elevation into the header when
  // closed modified.
  KaResult subClose() override;

  void setName(const KaString& name) override;
  void copyFrom(const KaRxObject* pSource) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbViewportTableRecord(KaDbAbstractViewTableRecordImpl* pImpl);
};

using KaDbViewportTableRecordPtr = KaSmartPtr<KaDbViewportTableRecord>;

#endif
