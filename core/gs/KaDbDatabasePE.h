#ifndef KA_DB_DATABASE_P_E_H
#define KA_DB_DATABASE_P_E_H

#include "KaBaseDatabasePEImpl.h"
#include "KaGsDCRect.h"

#include <cstdint>

class KaDbDatabase;
class KaGeExtents3d;
class KaGsDevice;

// The viewing extension of drawing databases. Every operation first takes its argument as a database:
// 63 when it is none.
class KA_EXPORT KaDbDatabasePE : public KaBaseDatabasePEImpl
{
public:
  KaDbBaseHostAppServices* appServices(KaRxObject* pDb) const override;
  KaString getFilename(KaRxObject* pDb) const override;
  void startTransaction(KaRxObject* pDb) override;
  void abortTransaction(KaRxObject* pDb) override;
  void startUndoRecord(KaRxObject* pDb) override;
  void undo(KaRxObject* pDb) override;
  // With the database's code page (DWGCODEPAGE).
  KaBaseTextIteratorPtr createTextIterator(KaRxObject* pDb, const wchar_t* pText, int length, bool raw,
                                           const KaGiTextStyle* pStyle) const override;
  using KaDbBaseDatabasePE::layers;
  KaRxIteratorPtr layers(KaRxObject* pDb) const override;
  // Looked up in the layout dictionary by name; null when the database has no such dictionary or entry.
  KaDbStub* findLayoutNamed(KaRxObject* pDb, const KaString& name) override;
  // Opened for read; null when the id is null or the object cannot be opened.
  KaRxObjectPtr openObject(KaDbStub* pId) override;

  // Bits of the extents flags of the two operations below.
  enum ExtentsFlags : std::uint32_t
  {
    kZoomTightMargin = 1,   // widen by half a unit of the larger field size (at most 1.001), not 1.02
    kUseViewExtents = 2,    // the view's own extents, not its plot extents
    kNoExtentsCalc = 4,     // the caller's extents as they are, not widened
    kExtentsFromGsView = 8  // the extents of the device's view of the active viewport
  };
  // The current layout's plot settings (paper, margins, units, rotation, plot type, scale, centring,
  // origins) applied to a device set up for it by a layout helper: the main view's camera and the
  // device's size, at dpi device units per inch; rect receives the clip box in device units. 21 for a
  // null device or database.
  void applyLayoutSettings(KaGsDCRect& rect, KaGsDevice* pDevice, KaRxObject* pDb, std::uint32_t flags = 0,
                           double dpi = 72.0);
  // The device sized to rect and its main view zoomed to the extents of the active viewport; extents
  // receives what was zoomed to. 21 for a null device or database, or when the active viewport or its
  // view is missing.
  void zoomToExtents(const KaGsDCRect& rect, KaGsDevice* pDevice, KaRxObject* pDb, KaGeExtents3d& extents,
                     std::uint32_t flags = 0, KaDbStub* pId = nullptr);
};

// The extents of the device's view that shows the active viewport (a model-space device: the active
// viewport record; a paper device: the current layout's overall viewport); false without such a view.
KA_EXPORT bool getExtentForActiveDeviceView(KaGsDevice* pDevice, KaDbDatabase* pDb, std::uint32_t flags,
                                            KaGeExtents3d& extents);

#endif
