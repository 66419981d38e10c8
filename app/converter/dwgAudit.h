#ifndef DWG_AUDIT_H
#define DWG_AUDIT_H

#include "KaDbAuditInfo.h"
#include "KaDbBaseHostAppServices.h"

#include <initializer_list>

// The audit context of a conversion: repairs as the base does, and hands every error line to the
// file's log as a warning of the host services instead of printing it.
class dwgAudit : public KaDbAuditInfo
{
public:
  explicit dwgAudit(KaDbBaseHostAppServices* pLog = nullptr) : m_pLog(pLog) { setPrintDest(kSilent); }

  using KaDbAuditInfo::printError;
  void printError(const KaString& name, const KaString& value, const KaString& validation,
                  const KaString& defaultValue) override
  {
    // The base keeps the line as the last one; it prints nothing, as the context is silent.
    KaDbAuditInfo::printError(name, value, validation, defaultValue);
    ++m_lines;
    if (!m_pLog)
      return;
    // "Audit: <owner>: <value>; <validation>; <fix>", the empty ones left out.
    KaString line = KaString(L"Audit: ") + name;
    const wchar_t* pSeparator = L": ";
    for (const KaString* pField : {&value, &validation, &defaultValue})
      if (!pField->isEmpty())
      {
        line += KaString(pSeparator) + *pField;
        pSeparator = L"; ";
      }
    m_pLog->warning(line);
  }

  // Error lines handed on so far.
  int lines() const { return m_lines; }

private:
  KaDbBaseHostAppServices* m_pLog;
  int m_lines = 0;
};

#endif
