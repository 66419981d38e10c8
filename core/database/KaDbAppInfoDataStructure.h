#ifndef KA_DB_APP_INFO_DATA_STRUCTURE_H
#define KA_DB_APP_INFO_DATA_STRUCTURE_H

#include "KaDb.h"
#include "KaGUID.h"
#include "KaSharedPtr.h"
#include "KaString.h"

#include <map>
#include <vector>

class KaDbAppInfoRecordSet;
class KaStreamBuf;

// The current application-information block of a drawing file: a header value, a name and records,
// each a GUID with an XML text. Integers are little-endian; a string is a 16-bit count of code units
// that includes the terminating zero, then the units.
class KA_EXPORT KaDbAppInfoDataStructure
{
public:
  using RecordMap = std::map<KaGUID, KaString>;

  KaDbAppInfoDataStructure();
  virtual ~KaDbAppInfoDataStructure();

  // Reads one block from the stream's position. Counts are checked against the bytes left in the
  // stream before anything is read for them (46 when they cannot fit); on failure the structure keeps
  // what it held before.
  KaDbAppInfoDataStructure& read(KaStreamBuf* pStream);
  // A new set holding a copy of the records, so it outlives the structure.
  KaSharedPtr<KaDbAppInfoRecordSet> getRecordSet() const;

  KaUInt32 headerValue() const { return m_headerValue; }
  const KaString& name() const { return m_name; }
  // The GUIDs as the file lists them, repeats included.
  const std::vector<KaGUID>& recordGuids() const { return m_guids; }
  // One text per GUID; a repeated GUID keeps its later text.
  const RecordMap& records() const { return m_records; }

protected:
  // The part both blocks share: header value, name, count and records, read from m_pStream.
  void readBody();

  static KaUInt32 readUInt32(KaStreamBuf* pStream);
  static KaGUID readGuid(KaStreamBuf* pStream);
  static KaString readString(KaStreamBuf* pStream);

  // Set only while a block is being read.
  KaStreamBuf* m_pStream = nullptr;
  KaUInt32 m_headerValue = 0;
  KaString m_name;
  std::vector<KaGUID> m_guids;
  RecordMap m_records;
};

#endif
