#ifndef KA_DB_APP_INFO_H
#define KA_DB_APP_INFO_H

#include "KaDb.h"
#include "KaGUID.h"
#include "KaString.h"

class KaDbBaseHostAppServices;
class KaStreamBuf;

// The application-information record that names this library as the one that saved a drawing; the
// file module writes its fields in the order they are declared here.
class KA_EXPORT KaDbAppInfo
{
public:
  // Product and company come from the host services when given, else from the library record.
  explicit KaDbAppInfo(KaDbBaseHostAppServices* pHostApp = nullptr);

  KaUInt32 listHeader() const { return m_listHeader; }
  const KaString& listName() const { return m_listName; }
  KaUInt32 recordCount() const { return m_recordCount; }
  const KaGUID& versionGuid() const { return m_versionGuid; }
  const KaString& version() const { return m_version; }
  const KaGUID& commentGuid() const { return m_commentGuid; }
  const KaString& comment() const { return m_comment; }
  const KaGUID& productGuid() const { return m_productGuid; }
  const KaString& productInformation() const { return m_productInformation; }

  // Writes the fields in the layout the current-block reader reads: little-endian integers, strings as
  // a 16-bit count of UTF-16 units including the terminator, then the units. A text too long for its
  // count fails with 5 before anything is written.
  void write(KaStreamBuf* pStream) const;

  // The product version numbers: major, minor, build, revision.
  static constexpr int kVersion[4] = {26, 10, 0, 0};

private:
  KaUInt32 m_listHeader = 2;
  KaString m_listName;
  KaUInt32 m_recordCount = 3;
  KaGUID m_versionGuid;
  KaString m_version;
  KaGUID m_commentGuid;
  KaString m_comment;
  KaGUID m_productGuid;
  KaString m_productInformation;
};

#endif
