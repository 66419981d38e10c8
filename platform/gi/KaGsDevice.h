#ifndef KA_GS_DEVICE_H
#define KA_GS_DEVICE_H

#include "KaRxClassList.h"

// A graphics-system device; the in-memory device arrives with thumbnails and layout helpers.
class KA_EXPORT KaGsDevice : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGsDevice);
};

#endif
