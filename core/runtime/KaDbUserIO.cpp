/*
 * Sends errors through putString(), so they look like ordinary messages.
 */
#include "KaDbUserIO.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbUserIO, KaEdBaseUserIO, KA_RX_NO_CONSTRUCTOR);

void KaDbUserIO::putError(const KaString& text)
{
  putString(text);
}
