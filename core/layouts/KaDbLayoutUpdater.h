#ifndef KA_DB_LAYOUT_UPDATER_H
#define KA_DB_LAYOUT_UPDATER_H

#include "KaDbDatabaseReactor.h"

// Keeps the sheet values a layout stores in step with the header variables that mirror them: a change
// of INSBASE, EXTMIN/MAX, LIMMIN/MAX or LIMCHECK reaches the model layout, one of their paper-space
// twins, PUCSNAME or PSLTSCALE the current paper layout. Stored straight into the layout (no undo
// record, no notification of it). One instance for the process; every new drawing gets it.
class KA_EXPORT KaDbLayoutUpdater : public KaDbDatabaseReactor
{
public:
  static KaDbLayoutUpdater* instance();

  void addRef() override {}
  void release() override {}

  void headerSysVar_INSBASE_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_EXTMIN_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_EXTMAX_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_LIMMIN_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_LIMMAX_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_LIMCHECK_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PINSBASE_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PLIMCHECK_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PEXTMIN_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PEXTMAX_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PLIMMIN_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PLIMMAX_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PUCSNAME_Changed(const KaDbDatabase* pDb) override;
  void headerSysVar_PSLTSCALE_Changed(const KaDbDatabase* pDb) override;
};

#endif
