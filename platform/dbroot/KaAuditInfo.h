#ifndef KA_AUDIT_INFO_H
#define KA_AUDIT_INFO_H

#include "KaRootExport.h"

// Counting part of an audit: whether to repair, how many problems were found and fixed, where lines go.
class KA_EXPORT KaAuditInfo
{
public:
  enum PrintDest
  {
    kSilent = 0,
    kCommandLine = 1,
    kFile = 2,
    kBoth = 3
  };

  KaAuditInfo() = default;
  KaAuditInfo(const KaAuditInfo&) = default;
  KaAuditInfo& operator=(const KaAuditInfo&) = default;
  virtual ~KaAuditInfo();

  bool fixErrors() const { return m_fixErrors; }
  void setFixErrors(bool fix) { m_fixErrors = fix; }

  // Add to the counts; a negative number is refused (5), a count stops at the largest int.
  void errorsFound(int count);
  void errorsFixed(int count);
  int numErrors() const { return m_numErrors; }
  int numFixes() const { return m_numFixes; }

  PrintDest getPrintDest() const { return m_printDest; }
  // A destination outside the four is refused (5).
  void setPrintDest(PrintDest dest);

  // An audit that changed what is drawn asks for the views to be regenerated.
  void requestRegen() { m_regenRequested = true; }
  bool regenRequested() const { return m_regenRequested; }

private:
  bool m_fixErrors = false;
  bool m_regenRequested = false;
  int m_numErrors = 0;
  int m_numFixes = 0;
  PrintDest m_printDest = kCommandLine;
};

#endif
