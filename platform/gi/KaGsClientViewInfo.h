#ifndef KA_GS_CLIENT_VIEW_INFO_H
#define KA_GS_CLIENT_VIEW_INFO_H

#include "KaRxObjectPtr.h"

#include <cstdint>

class KaDbStub;

// What the client tells a graphics-system view about itself when it is created: the viewport object
// it shows and how.
struct KaGsClientViewInfo
{
  enum ViewportFlags : std::uint32_t
  {
    kDependentViewport = 1,
    kHelperView = 2
  };

  KaDbStub* viewportObjectId = nullptr;
  void* pWindow = nullptr;
  std::uint32_t viewportFlags = 0;
  KaRxObjectPtr contextualColors;
};

#endif
