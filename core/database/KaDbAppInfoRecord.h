#ifndef KA_DB_APP_INFO_RECORD_H
#define KA_DB_APP_INFO_RECORD_H

#include "KaGUID.h"
#include "KaString.h"

// One application-information record: a GUID and an XML text that names a product or carries the
// document properties. Queries answer false and leave the out string alone when the value is absent.
class KA_EXPORT KaDbAppInfoRecord
{
public:
  enum RecordType
  {
    kUnknown = 0,
    kProductInformation = 1,
    kPropertySet = 2
  };

  virtual ~KaDbAppInfoRecord();

  virtual int recordType() const = 0;
  virtual KaGUID getRecordGUID() const = 0;
  virtual KaString getRawRecordData() const = 0;

  virtual bool getProductInformation_name(KaString& value) const = 0;
  virtual bool getProductInformation_build_version(KaString& value) const = 0;
  virtual bool getProductInformation_registry_version(KaString& value) const = 0;
  virtual bool getProductInformation_install_id_string(KaString& value) const = 0;
  virtual bool getProductInformation_registry_localeID(KaString& value) const = 0;
  virtual bool getProductInformation_git_commit_id(KaString& value) const = 0;

  virtual bool getProperty_Title(KaString& value) = 0;
  virtual bool getProperty_Subject(KaString& value) = 0;
  virtual bool getProperty_Author(KaString& value) = 0;
  virtual bool getProperty_Keywords(KaString& value) = 0;
  virtual bool getProperty_Comments(KaString& value) = 0;
  virtual bool getProperty_LastSavedBy(KaString& value) = 0;
  virtual bool getProperty_RevisionNumber(KaString& value) = 0;
  virtual bool getProperty_TduUpdate(KaString& value) = 0;
  virtual bool getProperty_TduCreate(KaString& value) = 0;
  virtual bool getProperty_HyperlinkBase(KaString& value) = 0;
  virtual bool getProperty_ProductName(KaString& value) = 0;
  virtual bool getProperty_ProductBuildVersion(KaString& value) = 0;
};

#endif
