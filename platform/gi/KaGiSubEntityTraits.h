#ifndef KA_GI_SUB_ENTITY_TRAITS_H
#define KA_GI_SUB_ENTITY_TRAITS_H

#include "KaGiDrawableTraits.h"

#include <cstdint>

class KaCmEntityColor;
class KaCmTransparency;
class KaDbObjectId;
class KaGiMapper;

namespace KaDb
{
enum LineWeight : int;
enum PlotStyleNameType : int;
} // namespace KaDb

// The properties an entity sets before drawing its geometry.
class KaGiSubEntityTraits : public KaGiDrawableTraits
{
public:
  enum ShadowFlags
  {
    kShadowsCastAndReceive = 0,
    kShadowsDoesNotCast = 1,
    kShadowsDoesNotReceive = 2,
    kShadowsIgnore = 3
  };
  // What setupForEntity answers: the traits want plot styles, materials.
  enum SetupFlags : unsigned
  {
    kWantsPlotStyle = 0x01,
    kWantsMaterial = 0x02
  };

  enum FillType
  {
    kGiFillAlways = 1,
    kGiFillNever = 2
  };
  // Draw flags of the sheet of a layout: drawn behind everything, not for plotting.
  enum DrawFlags : unsigned
  {
    kNoDrawFlags = 0,
    kSheetDrawFlags = 0x2000080
  };

  static KaGiSubEntityTraits* cast(KaGiDrawableTraits* pTraits) { return dynamic_cast<KaGiSubEntityTraits*>(pTraits); }

  virtual unsigned setupForEntity() { return 0; }
  virtual void setTrueColor(const KaCmEntityColor& color) = 0;
  virtual void setLayer(const KaDbObjectId& layerId) = 0;
  virtual void setLineType(const KaDbObjectId& linetypeId) = 0;
  virtual void setLineTypeScale(double scale) = 0;
  virtual void setMaterial(const KaDbObjectId& materialId) = 0;
  virtual void setMapper(const KaGiMapper* pMapper) = 0;
  virtual void setShadowFlags(ShadowFlags flags) = 0;
  virtual void setLineWeight(KaDb::LineWeight lineWeight) = 0;
  virtual void setThickness(double thickness) = 0;
  virtual void setTransparency(const KaCmTransparency& transparency) = 0;
  virtual void setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id) = 0;
  virtual void setVisualStyle(const KaDbObjectId& visualStyleId) = 0;
  // Traits a drawer may ignore.
  virtual void setFillType(FillType /*type*/) {}
  virtual unsigned drawFlags() const { return kNoDrawFlags; }
  virtual void setDrawFlags(unsigned /*flags*/) {}
  virtual void setSelectionFlags(unsigned /*flags*/) {}
  // The graphics marker of what is drawn next, telling the drawable's parts apart when it is picked;
  // 0 for none.
  virtual void setSelectionMarker(std::intptr_t /*marker*/) {}
  // What is drawn next serves selection only: pickable, never shown, never a boundary.
  virtual void setSelectionGeom(bool /*selectionOnly*/) {}
  // Whether what is drawn now serves selection only; traits that keep no such state draw for the eye.
  virtual bool selectionGeom() const { return false; }
  // The transparency set last, for a drawer that changes it for a moment and puts it back; false (the
  // output untouched) when the traits keep none.
  virtual bool currentTransparency(KaCmTransparency& /*transparency*/) const { return false; }
};

#endif
