#ifndef KA_DB_CRYPT_H
#define KA_DB_CRYPT_H

#include "KaArray.h"
#include "KaRxMembers.h"

// The cipher service of protected drawings. An outside module implements it; the core only registers
// the class and holds no key, password or cipher of its own. Key material lives in the implementation
// and is to be overwritten by clearKey and at the object's end.
class KA_EXPORT KaDbCrypt : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbCrypt);

  // Derives the key from the password; false when the password cannot be used.
  virtual bool initialize(const KaString& password) = 0;
  // In place; false when no key is set or the data cannot be processed.
  virtual bool encryptData(KaUInt8* pData, KaUInt32 nBytes) = 0;
  virtual bool decryptData(KaUInt8* pData, KaUInt32 nBytes) = 0;
  virtual bool digitalSignatureModeLaunched();
  virtual bool signData(const KaUInt8* pData, KaUInt32 nBytes, KaArray<KaUInt8>& signature) = 0;
  virtual bool verifySignature(const KaUInt8* pData, KaUInt32 nBytes, const KaArray<KaUInt8>& signature) = 0;
  // Forgets the key, overwriting it.
  virtual void clearKey() = 0;
};

using KaDbCryptPtr = KaSmartPtr<KaDbCrypt>;

#endif
