#ifndef KA_DB_APP_INFO_RECORD_IMPL_H
#define KA_DB_APP_INFO_RECORD_IMPL_H

#include "KaDbAppInfoQueries.inc"
#include "KaDbAppInfoRecord.h"

struct _xmlDoc;

// A record with its text; the XML document is parsed on the first property query and kept until the
// record goes. Parsing never touches the network, loads no DTD and substitutes no entities.
class KA_EXPORT KaDbAppInfoRecordImpl : public KaDbAppInfoRecord
{
public:
  KaDbAppInfoRecordImpl(const KaGUID& guid, const KaString& text);
  ~KaDbAppInfoRecordImpl() override;
  KaDbAppInfoRecordImpl(const KaDbAppInfoRecordImpl&) = delete;
  KaDbAppInfoRecordImpl& operator=(const KaDbAppInfoRecordImpl&) = delete;

  int recordType() const override;
  KaGUID getRecordGUID() const override;
  KaString getRawRecordData() const override;

#define KA_DECLARE_PRODUCT_QUERY(Suffix, Key) bool getProductInformation_##Suffix(KaString& value) const override;
#define KA_DECLARE_PROPERTY_QUERY(Suffix, Path) bool getProperty_##Suffix(KaString& value) override;
  KA_APPINFO_PRODUCT_KEYS(KA_DECLARE_PRODUCT_QUERY)
  KA_APPINFO_PROPERTY_PATHS(KA_DECLARE_PROPERTY_QUERY)
#undef KA_DECLARE_PRODUCT_QUERY
#undef KA_DECLARE_PROPERTY_QUERY

private:
  // The quoted value after the first "=" that follows the key's first occurrence.
  bool findProductValue(const wchar_t* key, KaString& value) const;
  // The text of the first child of the first node the expression selects.
  bool evaluate(const char* xpath, KaString& value);

  KaGUID m_guid;
  KaString m_text;
  _xmlDoc* m_pDocument = nullptr;
};

#endif
