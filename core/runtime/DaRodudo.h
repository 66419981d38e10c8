#ifndef DA_RODUDO_H
#define DA_RODUDO_H

#include "KaRxEvent.h"

// The event source as an editing application sees it; editor reactors register with addReactor too.
class DaRodudo : public KaRxEvent
{
public:
  KA_DECLARE_MEMBERS(DaRodudo);
};

// The same source under the editor's key, or null.
KaSmartPtr<DaRodudo> kaedEditor();

#endif
