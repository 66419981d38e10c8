#ifndef KA_GI_MODEL_TRANSFORM_SAVER_H
#define KA_GI_MODEL_TRANSFORM_SAVER_H

#include "KaGiGeometry.h"

// A model transform pushed for a scope, popped on every way out of it.
class KaGiModelTransformSaver
{
public:
  KaGiModelTransformSaver(KaGiGeometry& geometry, const KaGeMatrix3d& xform) : m_geometry(geometry)
  {
    m_geometry.pushModelTransform(xform);
  }
  ~KaGiModelTransformSaver() { m_geometry.popModelTransform(); }
  KaGiModelTransformSaver(const KaGiModelTransformSaver&) = delete;
  KaGiModelTransformSaver& operator=(const KaGiModelTransformSaver&) = delete;

private:
  KaGiGeometry& m_geometry;
};

#endif
