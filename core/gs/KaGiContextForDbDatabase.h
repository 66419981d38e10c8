#ifndef KA_GI_CONTEXT_FOR_DB_DATABASE_H
#define KA_GI_CONTEXT_FOR_DB_DATABASE_H

#include "KaDbDatabaseReactor.h"
#include "KaGiDefaultContext.h"
#include "KaGsClientViewInfo.h"
#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbObjectId;

// The drawing context of a database: every answer is read live from the bound drawing's header
// variables and its host's variables; unbound, it answers as the default context.
class KaGiContextualColors;
class KaGsView;

class KA_EXPORT KaGiContextForDbDatabase : public KaGiDefaultContext
{
public:
  KA_DECLARE_MEMBERS(KaGiContextForDbDatabase);

  // The bound database's watcher: forgets the database when the database goes.
  class DatabaseHolder : public KaDbDatabaseReactor
  {
  public:
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }
    void goodbye(const KaDbDatabase* pDb) override;

    KaDbDatabase* m_pDb = nullptr;
  };

  KaGiContextForDbDatabase() = default;
  ~KaGiContextForDbDatabase() override;
  KaGiContextForDbDatabase(const KaGiContextForDbDatabase&) = delete;
  KaGiContextForDbDatabase& operator=(const KaGiContextForDbDatabase&) = delete;

  // With watch, the context follows the database and forgets it when it is destroyed.
  void setDatabase(KaDbDatabase* pDb, bool watch = true);
  KaDbDatabase* getDatabase() const { return m_holder.m_pDb; }
  bool isWatchingDatabase() const { return (m_flags & kWatching) != 0; }

  KaRxObject* database() const override;
  KaRxObjectPtr openDrawable(KaDbStub* pId) override;
  int defaultLineWeight() const override;
  double commonLinetypeScale() const override;
  void getDefaultTextStyle(KaGiTextStyle& style) override;
  std::uint32_t circleZoomPercent(KaDbStub* pViewportId) const override;
  bool isPlotGeneration() const override { return (m_flags & kPlotGeneration) != 0; }
  std::uint32_t paletteBackground() const override { return m_paletteBackground; }
  bool fillTtf() const override;
  std::uint32_t numberOfIsolines() const override;
  bool fillMode() const override;
  bool quickTextMode() const override;
  std::uint32_t textQuality() const override;
  bool useTtfTriangleCache() const override { return (m_flags & kTtfTriangleCache) != 0; }
  std::uint32_t imageSelectionBehavior() const override;
  std::uint32_t fadingIntensityPercentage(int type) const override;
  bool customViewportGeometryCS(int system) const override;
  std::uint32_t drawableFilterFunctionId(KaDbStub* pId) const override;
  // True leaves the drawable of the node out.
  bool drawableFilterFunction(std::uint32_t functionId, KaDbStub* pDrawableId, std::uint32_t flags);
  bool ttfPolyDraw() const override { return (m_flags & kTtfPolyDraw) != 0; }
  int plotStyleType() const override;
  KaDbStub* getStubByID(std::uint64_t handle) const override;
  KaDbStub* getStubByMatName(KaRxObject* pDb, const KaString& name) const override;
  KaDbStub* getStubByMaterialId(KaRxObject* pDb, std::uint64_t handle) const override;
  std::uint8_t displaySilhouettes() const override;
  KaRxObjectPtr getSectionGeometryManager() override;
  std::uint32_t antiAliasingMode() const override;
  bool xrefPropertiesOverride() const override;
  bool linetypeGapsSelection() const override;
  void setPlotGeneration(bool plotting) override { setFlag(kPlotGeneration, plotting); }
  void setPaletteBackground(std::uint32_t color) override { m_paletteBackground = color; }
  bool isZeroTextNormals() const override { return (m_flags & kZeroTextNormals) != 0; }
  bool useGsModel() const override { return (m_flags & kGsModel) != 0; }
  void enableGsModel(bool enable) override { setFlag(kGsModel, enable); }
  std::uint32_t hatchAsPolygon() const override;
  void setHatchAsPolygon(std::uint32_t mode) override;
  bool forceSortents() const override { return false; }

  // The view's viewport object and no window; with contextual colours managed, a new colours object of
  // the graphics library (255 while that class is not registered).
  virtual void fillGsClientViewInfo(const KaDbObjectId& viewportId, KaGsClientViewInfo& info);
  // The view's colours switched to its kind (the sheet, two-dimensional, parallel or perspective) and
  // filled anew when the kind changed; nothing for a view without colours.
  void updateContextualColors(KaGsView* pView);
  // Fills the colours for their kind; a derived context puts in colours of its own.
  virtual void fillContextualColors(KaGiContextualColors* pColors);

  // Whether a plot style table has been loaded; none can be until the plot style module exists.
  bool hasPlotStyleTable() const { return m_hasPlotStyleTable; }

  void setZeroTextNormals(bool on) { setFlag(kZeroTextNormals, on); }
  bool isLayoutHelperLinkReactorsDisabled() const { return (m_flags & kNoLinkReactors) != 0; }
  void disableLayoutHelperLinkReactors(bool on) { setFlag(kNoLinkReactors, on); }
  void setTtfPolyDrawMode(bool on) { setFlag(kTtfPolyDraw, on); }
  bool isContextualColorsManagementEnabled() const { return (m_flags & kContextualColors) != 0; }
  void enableContextualColorsManagement(bool on) { setFlag(kContextualColors, on); }
  bool isKeepPSLayoutHelperViewEnabled() const { return (m_flags & kKeepHelperView) != 0; }
  void enableKeepPSLayoutHelperView(bool on) { setFlag(kKeepHelperView, on); }
  bool erasePSLayoutHelperView() const { return (m_flags & kEraseHelperView) != 0; }
  void setErasePSLayoutHelperView(bool on) { setFlag(kEraseHelperView, on); }
  bool isConstantModelSpaceLineweightsEnabled() const { return (m_flags & kConstantMsLineweights) != 0; }
  void enableConstantModelSpaceLineweights(bool on) { setFlag(kConstantMsLineweights, on); }
  bool isForceDisplaySilhouettesEnabled() const { return (m_flags & kForceSilhouettes) != 0; }
  void setForceDisplaySilhouettes(bool on) { setFlag(kForceSilhouettes, on); }
  void setUseTtfTriangleCache(bool on) { setFlag(kTtfTriangleCache, on); }
  void setViewportGeomCSCompatibility(bool on) { setFlag(kViewportGeomCS, on); }
  std::uint32_t flags() const { return m_flags; }

private:
  enum Flag : std::uint32_t
  {
    kPlotGeneration = 0x1,
    kGsModel = 0x2,
    kZeroTextNormals = 0x4,
    kNoLinkReactors = 0x8,
    kTtfPolyDraw = 0x10,
    kWatching = 0x20,
    kContextualColors = 0x40,
    kKeepHelperView = 0x80,
    kEraseHelperView = 0x100,
    kConstantMsLineweights = 0x200,
    kForceSilhouettes = 0x400,
    kTtfTriangleCache = 0x800,
    kViewportGeomCS = 0x1000,
    kHatchPolygon1 = 0x2000,
    kHatchPolygon2 = 0x4000
  };
  void setFlag(std::uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }

  std::uint32_t m_flags = 0;
  DatabaseHolder m_holder;
  std::uint32_t m_paletteBackground = 0;
  bool m_hasPlotStyleTable = false;
};

using KaGiContextForDbDatabasePtr = KaSmartPtr<KaGiContextForDbDatabase>;

#endif
