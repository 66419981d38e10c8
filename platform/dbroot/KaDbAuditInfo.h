#ifndef KA_DB_AUDIT_INFO_H
#define KA_DB_AUDIT_INFO_H

#include "KaAuditInfo.h"
#include "KaString.h"

class KaRxObject;
class KaDbBaseHostAppServices;

// The audit context of a drawing: every finding is printed as one line of four texts (owner, value,
// validation, fix) and handed to the host services' audit report, unless printing is silent.
class KA_EXPORT KaDbAuditInfo : public KaAuditInfo
{
public:
  // The texts of the last line printed.
  struct MsgInfo
  {
    KaString strName;
    KaString strValue;
    KaString strValidation;
    KaString strDefaultValue;
    bool isError = false;
  };

  // Names an object that stands as the owner of a line; the database library installs the
  // naming of drawing objects (class name and handle).
  using ObjectNameFunc = KaString (*)(const KaRxObject* pObject);

  KaDbAuditInfo() = default;
  ~KaDbAuditInfo() override;

  virtual void printError(const KaString& name, const KaString& value, const KaString& validation,
                          const KaString& defaultValue);
  virtual void printError(const KaRxObject* pObject, const KaString& value, const KaString& validation,
                          const KaString& defaultValue);
  virtual void printInfo(const KaString& info);
  virtual const MsgInfo& getLastInfo() const;
  virtual void setLastInfo(const MsgInfo& info);

  // Where the lines are reported; not owned. Without host services nothing is printed.
  void setHostAppServices(KaDbBaseHostAppServices* pServices) { m_pServices = pServices; }
  KaDbBaseHostAppServices* hostAppServices() const { return m_pServices; }

  static void setObjectNameFunc(ObjectNameFunc pFunc);
  // "Null" for no object, else the installed naming, else the name of the object's class.
  static KaString objectName(const KaRxObject* pObject);

protected:
  // Hands one line to the host services when printing is on.
  void report(const KaString& line);

private:
  MsgInfo m_lastInfo;
  KaDbBaseHostAppServices* m_pServices = nullptr;
};

#endif
