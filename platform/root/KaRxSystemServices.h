#ifndef KA_RX_SYSTEM_SERVICES_H
#define KA_RX_SYSTEM_SERVICES_H

#include "KaResult.h"
#include "KaRxObject.h"
#include "KaString.h"

#include <cstdarg>

// What the host program supplies to the run-time: message texts, files, environment.
// The host's object lives for the whole run; counting does nothing on it.
class KA_EXPORT KaRxSystemServices : public KaRxObject
{
public:
  void addRef() override {}
  void release() override {}

  // Text of a result code or message id, formatted over the arguments when given.
  virtual KaString formatMessage(unsigned int code, va_list* pArgs = nullptr);
  // Identifier of the code page the program runs with.
  virtual int systemCodePage() const;
  virtual KaString createGuid();
  virtual bool accessFile(const KaString& path, int accessMode);

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;
  KaRxClass* isA() const override { return g_pDesc; }
};

#endif
