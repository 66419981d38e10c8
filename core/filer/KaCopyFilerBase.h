#ifndef KA_COPY_FILER_BASE_H
#define KA_COPY_FILER_BASE_H

#include "KaMemoryStreamDummyBase.h"
#include "KaMemoryStreamImpl.h"
#include "KaSmartPtr.h"

class KaDbDatabase;
class KaDbDwgFiler;

// The lowest copy-filer layer over a paged memory stream of its own, which lives and dies with the
// filer. TFiler is the filer interface implemented; KaCopyFilerImpl files the values onto the stream.
template <class TFiler, class TStream = KaMemoryStreamImpl<KaMemoryStreamDummyBase>>
class KaCopyFilerBase : public TFiler
{
public:
  static constexpr KaUInt32 kPageDataSize = 8192;

  TStream* stream() const { return &m_stream; }

protected:
  TStream& liveStream() const { return m_stream; }

private:
  // Positioning a stream is not a change of the filer's state as its users see it.
  mutable TStream m_stream{kPageDataSize};
};

// A counted in-memory copy filer for the database's objects; the second argument is not used.
KaSmartPtr<KaDbDwgFiler> kadbCreateCopyFiler(KaDbDatabase* pDatabase, KaUInt32 unused = 0);

#endif
