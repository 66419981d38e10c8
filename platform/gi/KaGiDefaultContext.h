#ifndef KA_GI_DEFAULT_CONTEXT_H
#define KA_GI_DEFAULT_CONTEXT_H

#include "KaGiContext.h"
#include "KaRxObject.h"

#include <cstdint>

class KaDbStub;
class KaGiDrawable;
class KaGiTextStyle;

// The context used when a drawable is drawn without a device of its own. Its answers are the
// defaults a drawing has when nothing else is known: a context bound to a drawing overrides them.
class KA_EXPORT KaGiDefaultContext : public KaGiContext
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiDefaultContext);

public:
  enum ImageQuality
  {
    kImageQualityDraft = 0,
    kImageQualityHigh = 1
  };
  enum FadingType
  {
    kLockedLayerFade = 0,
    kXrefFade = 1,
    kRefEditFade = 2
  };
  enum PlotStyleType
  {
    kPsNone = 0,
    kPsByColor = 1,
    kPsNamed = 2
  };

  // The drawing behind the context: none for the default.
  virtual KaRxObject* database() const { return nullptr; }
  virtual KaRxObjectPtr openDrawable(KaDbStub* /*pId*/) { return KaRxObjectPtr(); }
  // Lineweight in hundredths of a millimetre.
  virtual int defaultLineWeight() const { return 25; }
  virtual double commonLinetypeScale() const { return 1.0; }
  // Leaves the style as it is: the default has no drawing to take a standard style from.
  virtual void getDefaultTextStyle(KaGiTextStyle& /*style*/) {}
  virtual std::uint32_t circleZoomPercent(KaDbStub* /*pViewportId*/) const { return 100; }
  virtual bool isPlotGeneration() const { return false; }
  virtual std::uint32_t paletteBackground() const { return 0; }
  virtual bool fillTtf() const { return true; }
  virtual std::uint32_t numberOfIsolines() const { return 4; }
  virtual bool fillMode() const { return true; }
  virtual bool quickTextMode() const { return false; }
  virtual std::uint32_t textQuality() const { return 50; }
  virtual bool useTtfTriangleCache() const { return false; }
  virtual int imageQuality() const { return kImageQualityHigh; }
  virtual std::uint32_t imageSelectionBehavior() const { return 0; }
  virtual std::uint32_t fadingIntensityPercentage(int /*type*/) const { return 0; }
  virtual bool customViewportGeometryCS(int /*system*/) const { return false; }
  virtual std::uint32_t drawableFilterFunctionId(KaDbStub* /*pId*/) const { return 0; }
  virtual bool ttfPolyDraw() const { return false; }
  virtual int plotStyleType() const { return kPsNone; }
  virtual KaDbStub* getStubByID(std::uint64_t /*handle*/) const { return nullptr; }
  virtual KaDbStub* getStubByMatName(KaRxObject* /*pDb*/, const KaString& /*name*/) const { return nullptr; }
  virtual KaDbStub* getStubByMaterialId(KaRxObject* /*pDb*/, std::uint64_t /*handle*/) const { return nullptr; }
  // Bit 0: silhouettes drawn now; bit 1: silhouettes wanted by the drawing.
  virtual std::uint8_t displaySilhouettes() const { return 0; }
  virtual KaRxObjectPtr getSectionGeometryManager() { return KaRxObjectPtr(); }
  virtual std::uint32_t antiAliasingMode() const { return 0; }
  virtual bool xrefPropertiesOverride() const { return false; }
  virtual bool linetypeGapsSelection() const { return false; }
  virtual void setPlotGeneration(bool /*plotting*/) {}
  virtual void setPaletteBackground(std::uint32_t /*color*/) {}
  virtual bool isZeroTextNormals() const { return false; }
  virtual bool useGsModel() const { return true; }
  virtual void enableGsModel(bool /*enable*/) {}
  virtual std::uint32_t hatchAsPolygon() const { return 0; }
  virtual void setHatchAsPolygon(std::uint32_t /*mode*/) {}
  virtual bool forceSortents() const { return false; }
};

#endif
