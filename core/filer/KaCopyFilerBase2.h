#ifndef KA_COPY_FILER_BASE2_H
#define KA_COPY_FILER_BASE2_H

#include "KaSmartPtr.h"

// The lowest copy-filer layer over a stream that is shared rather than embedded: TFiler is the
// filer interface implemented, TStream the stream the bytes go to. The stream is counted, so one
// handed in by the host lives as long as the filer needs it.
template <class TFiler, class TStream>
class KaCopyFilerBase2 : public TFiler
{
public:
  void setStream(TStream* pStream) { m_pStream = pStream; }
  TStream* stream() const { return m_pStream.get(); }

protected:
  // Every filing operation needs a stream; a filer used before one is attached fails cleanly.
  TStream& liveStream() const
  {
    if (!m_pStream.get())
      throw KaError(eInvalidFiler, KaString(L"no stream attached"));
    return *m_pStream.get();
  }
  // Released by the most derived filer at the point its destruction order asks for.
  void releaseStream() { m_pStream = nullptr; }

private:
  KaSmartPtr<TStream> m_pStream;
};

#endif
