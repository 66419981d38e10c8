#ifndef KA_GS_FILER_CREATOR_PE_H
#define KA_GS_FILER_CREATOR_PE_H

#include "KaGsFiler.h"

class KaStreamBuf;

// The graphics system's maker of state filers, attached as a protocol extension to the device class by
// the graphics system that can keep device states.
class KA_EXPORT KaGsFilerCreatorPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGsFilerCreatorPE);

public:
  // A filer over the stream for the drawing, in mode KaGsFiler::kRead or kWrite; null when none can be made.
  virtual KaGsFilerPtr createFiler(KaStreamBuf* pStream, int mode, KaRxObject* pDatabase) = 0;
};

#endif
