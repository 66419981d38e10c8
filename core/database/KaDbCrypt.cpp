/*
 * Gives the cipher class its runtime class members and a default answer of false for the signature
 * mode.
 */
#include "KaDbCrypt.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbCrypt, KaRxObject, KA_RX_NO_CONSTRUCTOR);

bool KaDbCrypt::digitalSignatureModeLaunched()
{
  return false;
}
