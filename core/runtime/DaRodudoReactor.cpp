/*
 * Forwards the vetoable notification to the overload without a veto flag.
 */
#include "DaRodudoReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(DaRodudoReactor, KaRxEventReactor, KA_RX_NO_CONSTRUCTOR);

void DaRodudoReactor::xrefSubCommandStart(KaDbDatabase* pHostDb, KaXrefSubCommand subCommand,
                                          const KaDbObjectIdArray& blockIds, const KaStringArray& blockNames,
                                          const KaStringArray& paths, bool& vetoed)
{
  // A KaError thrown by that overload becomes a veto; otherwise vetoed keeps the caller's value.
  try
  {
    xrefSubCommandStart(pHostDb, subCommand, blockIds, blockNames, paths);
  }
  catch (const KaError&)
  {
    vetoed = true;
  }
}
