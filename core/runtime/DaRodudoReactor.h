#ifndef DA_RODUDO_REACTOR_H
#define DA_RODUDO_REACTOR_H

#include "KaRxEventReactor.h"

// A reactor that also hears about events of an editing application. The event source tells the
// editor-only notifications to reactors of this class alone.
class DaRodudoReactor : public KaRxEventReactor
{
public:
  KA_DECLARE_MEMBERS(DaRodudoReactor);

  using KaRxEventReactor::xrefSubCommandStart;

  void dwgFileOpened(KaDbDatabase* pDb, const KaString& fileName) override {}
  // Forwards to the five-argument form below; a KaError thrown there vetoes the sub-command.
  void xrefSubCommandStart(KaDbDatabase* pHostDb, KaXrefSubCommand subCommand, const KaDbObjectIdArray& blockIds,
                           const KaStringArray& blockNames, const KaStringArray& paths, bool& vetoed) override;

#define KA_DECLARE_NOTIFICATION(Tag, Name, Params, Args, ...) virtual void Name Params {}
  KA_RX_EDITOR_NOTIFICATIONS(KA_DECLARE_NOTIFICATION)
#undef KA_DECLARE_NOTIFICATION
};

#endif
