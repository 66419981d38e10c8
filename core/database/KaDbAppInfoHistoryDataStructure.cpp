/*
 * Reads two GUIDs and then the body shared with the base class, which takes its stream from
 * m_pStream; that pointer is reset on success and on failure.
 */
#include "KaDbAppInfoHistoryDataStructure.h"
#include "KaError.h"

KaDbAppInfoHistoryDataStructure::KaDbAppInfoHistoryDataStructure() = default;
KaDbAppInfoHistoryDataStructure::~KaDbAppInfoHistoryDataStructure() = default;

KaDbAppInfoHistoryDataStructure& KaDbAppInfoHistoryDataStructure::read(KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer);
  const KaGUID first = readGuid(pStream);
  const KaGUID second = readGuid(pStream);
  m_pStream = pStream;
  try
  {
    readBody();
  }
  catch (...)
  {
    m_pStream = nullptr;
    throw;
  }
  m_pStream = nullptr;
  // Stored only after readBody() has succeeded, so the GUIDs stay matched to the records.
  m_firstGuid = first;
  m_secondGuid = second;
  return *this;
}
