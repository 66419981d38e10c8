/*
 * Writes DXF groups to a stream through the base filer, then rewinds that stream and reads them
 * back. A call to seek makes the switch by building a reader over the same stream; until then
 * reader() throws.
 */
#include "KaDxfStreamFiler.h"
#include "KaDxfGroupReader.h"
#include "KaDxfGroupWriter.h"

// The base is initialised before the members, so it takes plain pointers while the parameters
// still own the writer and code page; moving the owners afterwards leaves those addresses
// unchanged.
KaDxfStreamFiler::KaDxfStreamFiler(KaDbDatabase* pDb, KaStreamBuf* pStream, std::unique_ptr<KaDxfGroupWriter> pWriter,
                                   std::unique_ptr<KaDxfCodePage> pCodePage)
    : KaDxfOutFiler(pDb, KaDb::kDHL_CURRENT, pWriter.get(), pCodePage.get()), m_pDb(pDb), m_pStream(pStream),
      m_pWriter(std::move(pWriter)), m_pCodePage(std::move(pCodePage))
{
}

KaSmartPtr<KaDbDxfFiler> KaDxfStreamFiler::create(KaDbDatabase* pDb, KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  auto pCodePage = std::make_unique<KaDxfCodePage>();
  auto pWriter = std::make_unique<KaDxfGroupWriter>(pStream, false, true);
  return KaSmartPtr<KaDbDxfFiler>(new KaDxfStreamFiler(pDb, pStream, std::move(pWriter), std::move(pCodePage)),
                                  kKaRxObjAttach);
}

KaDxfStreamFiler::~KaDxfStreamFiler()
{
  try
  {
    if (!m_pReader)
      m_pWriter->flush();
  }
  catch (...)
  {
    // A stream that fails at the end has already failed the writes that matter to the caller.
  }
}

void KaDxfStreamFiler::seek(KaInt64 offset, KaDb::FilerSeekType seekType)
{
  if (offset != 0 || seekType != KaDb::kSeekFromStart)
    throw KaError(eNotApplicable, KaString(L"a DXF writer seeks only to its start"));
  // Pending output must reach the stream before the rewind. A later seek finds a reader and skips
  // this, only starting a new reader from the top.
  if (!m_pReader)
    m_pWriter->flush();
  m_pStream->seek(0, KaDb::kSeekFromStart);
  m_pReader = std::make_unique<KaDxfInFiler>(m_pDb, KaDb::kDHL_CURRENT);
  m_pReader->setReader(std::make_unique<KaDxfGroupReader>(m_pStream.get()));
}

KaDxfInFiler& KaDxfStreamFiler::reader()
{
  if (!m_pReader)
    throw KaError(eNotApplicable, KaString(L"a DXF writer reads after seek(0, start)"));
  return *m_pReader;
}
