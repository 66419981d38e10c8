#ifndef KA_GI_VIEWPORT_H
#define KA_GI_VIEWPORT_H

#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"

// The view a viewport draw draws for: where it looks from and how it is turned. A drawer that knows no view
// answers the plan view.
class KaGiViewport
{
public:
  virtual ~KaGiViewport() = default;
  virtual KaGeMatrix3d getModelToEyeTransform() const { return KaGeMatrix3d::kIdentity; }
  // From the target toward the camera.
  virtual KaGeVector3d viewDir() const { return KaGeVector3d::kZAxis; }
  virtual KaGeVector3d getCameraUpVector() const { return KaGeVector3d::kYAxis; }
};

#endif
