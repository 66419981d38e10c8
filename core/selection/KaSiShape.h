/*
 * Interface for testing boxes against a volume, wholly inside or merely touching, with optional
 * copying and transforming.
 */
#ifndef KA_SI_SHAPE_H
#define KA_SI_SHAPE_H

#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGeTol.h"

// A volume that extents are tested against.
class KA_EXPORT KaSiShape
{
public:
  virtual bool contains(const KaGeExtents3d& extents, bool planar, const KaGeTol& tol) const = 0;
  virtual bool intersects(const KaGeExtents3d& extents, bool planar, const KaGeTol& tol) const = 0;
  virtual ~KaSiShape() = default;
  // Null unless overridden, so callers must check; transform likewise does nothing by default.
  virtual KaSiShape* clone() const { return nullptr; }
  virtual void transform(const KaGeMatrix3d&) {}
};

#endif
