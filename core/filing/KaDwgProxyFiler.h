#ifndef KA_DWG_PROXY_FILER_H
#define KA_DWG_PROXY_FILER_H

#include "KaArray.h"
#include "KaDbObjectIdRefList.h"
#include "KaDwgStream.h"

class KaBitBinaryData;
class KaDbDatabase;
class KaProxyStuff;

// The file filer over the stored data of a proxy: the object's bits, its strings (kept in a stream
// of their own when string bits are given) and its references, which go to an id list rather than
// into the bits. Reading replays the three in the order they were written; the id list is kept
// across openR, so a read through the same filer gives back the ids written through it.
class KaDwgProxyFiler : public KaDwgStream
{
public:
  KaDwgProxyFiler();
  ~KaDwgProxyFiler() override;

  // Neither is owned.
  void setDatabase(KaDbDatabase* pDatabase) { m_pDatabase = pDatabase; }
  void setProxyData(const KaProxyStuff* pProxyData) { m_pProxyData = pProxyData; }

  // Empty or missing string bits read strings from the data bits.
  void openR(KaBitBinaryData* pData, KaBitBinaryData* pStrings);
  // With string bits, strings are written into them; the id list starts empty.
  void openW(KaBitBinaryData* pData, KaBitBinaryData* pStrings);
  // In write mode the blocks get the bit sizes written; the string stream is dropped.
  void close() override;

  KaDb::FilerType filerType() const override;
  // The version the proxy data was written for; without proxy data the stream's own.
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;
  KaDbDatabase* database() const override;
  bool isPersistentMode() const override;

  KaString rdString() override;
  void wrString(const KaString& value) override;

  // Ids come back in write order whatever kind the reader asks for; one more than written fails
  // with 28.
  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;
  KaDbObjectId rdObjectIdRef(KaDb::ReferenceType* pRefType = nullptr);
  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrSoftPointerId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;

  KaUInt64 getStringStreamSizeInBits() const;
  const KaArray<KaDbTypedId>& ids() const { return m_ids; }

private:
  KaDbDatabase* m_pDatabase = nullptr;
  const KaProxyStuff* m_pProxyData = nullptr;
  KaInt32 m_nIdIndex = 0;
  KaArray<KaDbTypedId> m_ids;
  KaSmartPtr<KaDwgStream> m_pStringStream;
  KaBitBinaryData* m_pData = nullptr;
  KaBitBinaryData* m_pStrings = nullptr;
};

#endif
