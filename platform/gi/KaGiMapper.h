/*
 * Holds the mapping settings of a texture as independent fields. The setters store what they are
 * given without checking or adjusting the other fields, so they can be called in any order.
 * KaGiMaterialMap keeps one by value and includes it in its own comparison.
 */
#ifndef KA_GI_MAPPER_H
#define KA_GI_MAPPER_H

#include "KaGeMatrix3d.h"

// How a material's texture is projected onto an object: the projection, the tiling in U and V, the
// automatic transform and the transform itself. A plain value.
class KaGiMapper
{
public:
  enum Projection : short
  {
    kPlanar = 1,
    kBox = 2,
    kCylinder = 3,
    kSphere = 4
  };
  enum Tiling : short
  {
    kInheritTiling = 0,
    kTile = 1,
    kCrop = 2,
    kClamp = 3,
    kMirror = 4
  };
  // The numbers skip 3, so they cannot serve as a dense index.
  enum AutoTransform : short
  {
    kInheritAutoTransform = 0,
    kNone = 1,
    kObject = 2,
    kModel = 4
  };

  Projection projection() const { return m_projection; }
  void setProjection(Projection projection) { m_projection = projection; }
  Tiling uTiling() const { return m_uTiling; }
  void setUTiling(Tiling tiling) { m_uTiling = tiling; }
  Tiling vTiling() const { return m_vTiling; }
  void setVTiling(Tiling tiling) { m_vTiling = tiling; }
  AutoTransform autoTransform() const { return m_autoTransform; }
  void setAutoTransform(AutoTransform autoTransform) { m_autoTransform = autoTransform; }
  const KaGeMatrix3d& transform() const { return m_transform; }
  void setTransform(const KaGeMatrix3d& transform) { m_transform = transform; }

  bool operator==(const KaGiMapper& other) const
  {
    return m_projection == other.m_projection && m_uTiling == other.m_uTiling && m_vTiling == other.m_vTiling &&
           m_autoTransform == other.m_autoTransform && m_transform == other.m_transform;
  }

private:
  // An untouched mapper is planar and tiles both ways with no automatic transform; the inherit
  // values apply only once they are set.
  Projection m_projection = kPlanar;
  Tiling m_uTiling = kTile;
  Tiling m_vTiling = kTile;
  AutoTransform m_autoTransform = kNone;
  KaGeMatrix3d m_transform;
};

#endif
