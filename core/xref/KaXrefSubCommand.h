#ifndef KA_XREF_SUB_COMMAND_H
#define KA_XREF_SUB_COMMAND_H

#include "KaRxEventReactor.h"

// The external-reference operation that sub-command notices announce.
enum KaXrefSubCommand : int
{
  kXrefSubCommandLoad = 0, // attach or reload
  kXrefSubCommandBind = 1,
  kXrefSubCommandDetach = 2,
  kXrefSubCommandUnload = 7,
};

#endif
