#ifndef KA_GI_MAPPER_H
#define KA_GI_MAPPER_H

#include "KaGeMatrix3d.h"

// How a material map lies on a surface: projection, tiling in U and V, automatic transform and a transform.
class KaGiMapper
{
public:
  int projection() const { return m_projection; }
  void setProjection(int projection) { m_projection = projection; }
  int uTiling() const { return m_uTiling; }
  void setUTiling(int tiling) { m_uTiling = tiling; }
  int vTiling() const { return m_vTiling; }
  void setVTiling(int tiling) { m_vTiling = tiling; }
  int autoTransform() const { return m_autoTransform; }
  void setAutoTransform(int autoTransform) { m_autoTransform = autoTransform; }
  const KaGeMatrix3d& transform() const { return m_transform; }
  void setTransform(const KaGeMatrix3d& transform) { m_transform = transform; }

  bool operator==(const KaGiMapper& other) const
  {
    if (m_projection != other.m_projection || m_uTiling != other.m_uTiling || m_vTiling != other.m_vTiling ||
        m_autoTransform != other.m_autoTransform)
      return false;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (m_transform(r, c) != other.m_transform(r, c))
          return false;
    return true;
  }
  bool operator!=(const KaGiMapper& other) const { return !(*this == other); }

private:
  int m_projection = 1;
  int m_uTiling = 1;
  int m_vTiling = 1;
  int m_autoTransform = 1;
  KaGeMatrix3d m_transform;
};

#endif
