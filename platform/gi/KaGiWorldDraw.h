#ifndef KA_GI_WORLD_DRAW_H
#define KA_GI_WORLD_DRAW_H

#include "KaGiGeometry.h"
#include "KaGiSubEntityTraits.h"

class KaGiPathNode;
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
  // What the drawing is for; kForExtents asks for geometry only, no sheets.
  enum RegenType
  {
    kStandardDisplay = 2,
    kForExtents = 7
  };
  virtual int regenType() const { return kStandardDisplay; }
  // True once the drawing was asked to stop: what is left is not drawn.
  virtual bool regenAbort() const { return false; }
  // True while a plot is made: the sheet is not drawn then.
  virtual bool isPlotGeneration() const { return false; }
  // The display's background colour, red in bits 0-7, green 8-15, blue 16-23.
  virtual unsigned paletteBackground() const { return 0; }
  // The path of the drawable being drawn, leaf last (its node included), when the drawer keeps one.
  virtual const KaGiPathNode* currentGiPath() const { return nullptr; }
};

#endif
