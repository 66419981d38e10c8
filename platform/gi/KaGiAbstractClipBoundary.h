#ifndef KA_GI_ABSTRACT_CLIP_BOUNDARY_H
#define KA_GI_ABSTRACT_CLIP_BOUNDARY_H

// A clip boundary of another form than the polygon of KaGiClipBoundary, handed along with it.
class KaGiAbstractClipBoundary
{
public:
  enum BoundaryType
  {
    kInverted = 1
  };
  virtual ~KaGiAbstractClipBoundary() = default;
  virtual BoundaryType type() const = 0;
};

#endif
