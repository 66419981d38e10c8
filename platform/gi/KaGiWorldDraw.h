#ifndef KA_GI_WORLD_DRAW_H
#define KA_GI_WORLD_DRAW_H

#include "KaGiGeometry.h"
#include "KaGiSubEntityTraits.h"

class KaRxObject;

// What a drawable draws into once for every view.
class KaGiWorldDraw
{
public:
  virtual ~KaGiWorldDraw() = default;
  virtual KaGiGeometry& geometry() const = 0;
  virtual KaGiSubEntityTraits& subEntityTraits() const = 0;
  // The database being drawn, when the drawer knows it.
  virtual KaRxObject* context() const { return nullptr; }
  // Chord deviation for curves the drawer approximates.
  virtual double deviation() const { return 0.0; }
};

#endif
