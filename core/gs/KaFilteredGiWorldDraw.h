/*
 * Replaces the geometry of a world draw while its traits, context, deviation and remaining
 * settings still come from the wrapped one. What is drawn through it goes to the given geometry.
 */
#ifndef KA_FILTERED_GI_WORLD_DRAW_H
#define KA_FILTERED_GI_WORLD_DRAW_H

#include "KaGiWorldDraw.h"

// A world draw whose geometry is filtered; everything else is the wrapped one's.
class KA_EXPORT KaFilteredGiWorldDraw : public KaGiWorldDraw
{
public:
  KaFilteredGiWorldDraw(KaGiWorldDraw& worldDraw, KaGiGeometry& geometry) : m_worldDraw(worldDraw), m_geometry(geometry) {}

  KaGiGeometry& geometry() const override { return m_geometry; }
  KaGiSubEntityTraits& subEntityTraits() const override { return m_worldDraw.subEntityTraits(); }
  KaRxObject* context() const override { return m_worldDraw.context(); }
  double deviation() const override { return m_worldDraw.deviation(); }
  int regenType() const override { return m_worldDraw.regenType(); }
  bool isPlotGeneration() const override { return m_worldDraw.isPlotGeneration(); }
  unsigned paletteBackground() const override { return m_worldDraw.paletteBackground(); }

private:
  // Both are references and not owned, so they must outlive this object.
  KaGiWorldDraw& m_worldDraw;
  KaGiGeometry& m_geometry;
};

#endif
