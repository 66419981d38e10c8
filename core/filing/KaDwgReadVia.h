#ifndef KA_DWG_READ_VIA_H
#define KA_DWG_READ_VIA_H

#include "KaDbDwgFiler.h"

class KaDwgStream;

// Runs read on the filer's bit stream where the filer is one, so that a hot reader takes each value without
// a virtual call; on the filer otherwise. read takes either pointer.
template <class Read>
[[gnu::always_inline]] inline auto kaDwgReadVia(KaDbDwgFiler* pFiler, const Read& read)
{
  if (KaDwgStream* pStream = pFiler->bitStream())
    return read(pStream);
  return read(pFiler);
}

#endif
