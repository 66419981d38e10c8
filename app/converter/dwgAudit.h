#ifndef DWG_AUDIT_H
#define DWG_AUDIT_H

#include "KaDbAuditInfo.h"

// The audit context of a conversion: repairs as the base does but prints no error lines.
class dwgAudit : public KaDbAuditInfo
{
public:
  void printError(const KaString&, const KaString&, const KaString&, const KaString&) override {}
  void printError(const KaRxObject*, const KaString&, const KaString&, const KaString&) override {}
};

#endif
