#ifndef KA_SECURITY_PARAMS_H
#define KA_SECURITY_PARAMS_H

#include "KaDb.h"
#include "KaString.h"

// How a drawing is protected and signed: password encryption and the digital signature's certificate.
struct KaSecurityParams
{
  KaUInt32 nFlags = 0;
  KaString password;
  KaUInt32 nProvType = 0;
  KaString provName;
  KaUInt32 nAlgId = 0x6801;
  KaUInt32 nKeyLength = 40;
  KaString sCertSubject;
  KaString sCertIssuer;
  KaString sCertSerialNum;
  KaString sComment;
  KaString sTimeServer;
};

#endif
