/*
 * Implements the traits interface with empty bodies, so a drawable can set colour, layer, linetype
 * and the rest without effect or stored state. A drawer can inherit it beside its geometry
 * interface and hand itself out as the traits, as KaGiFastExtCalc does.
 */
#ifndef KA_GI_IGNORED_TRAITS_H
#define KA_GI_IGNORED_TRAITS_H

#include "KaGiSubEntityTraits.h"

// Traits for drawers that gather geometry only: every setting is taken and dropped.
class KaGiIgnoredTraits : public KaGiSubEntityTraits
{
public:
  void setTrueColor(const KaCmEntityColor&) override {}
  void setLayer(const KaDbObjectId&) override {}
  void setLineType(const KaDbObjectId&) override {}
  void setLineTypeScale(double) override {}
  void setMaterial(const KaDbObjectId&) override {}
  void setMapper(const KaGiMapper*) override {}
  void setShadowFlags(ShadowFlags) override {}
  void setLineWeight(KaDb::LineWeight) override {}
  void setThickness(double) override {}
  void setTransparency(const KaCmTransparency&) override {}
  void setPlotStyleName(KaDb::PlotStyleNameType, const KaDbObjectId&) override {}
  void setVisualStyle(const KaDbObjectId&) override {}
};

#endif
