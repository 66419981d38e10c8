#ifndef KA_DB_USER_I_O_H
#define KA_DB_USER_I_O_H

#include "KaEdBaseUserIO.h"
#include "KaRxMembers.h"

// The messages of a drawing's editor: errors go out as any other text.
class KA_EXPORT KaDbUserIO : public KaEdBaseUserIO
{
public:
  KA_DECLARE_MEMBERS(KaDbUserIO);

  void putError(const KaString& text) override;
};

#endif
