#ifndef KA_DB_CONVERSION_METER_H
#define KA_DB_CONVERSION_METER_H

#include "KaDbHostAppProgressMeter.h"

class KaDbDatabaseImpl;

// The progress of converting objects to an older format during a save. The file module that saves
// sets one on the database; the database deletes it.
class KA_EXPORT KaDbConversionMeter : public KaDbHostAppProgressMeter
{
public:
  void setDb(KaDbDatabaseImpl* pDbImpl) { m_pDbImpl = pDbImpl; }
  KaDbDatabaseImpl* db() const { return m_pDbImpl; }
  bool inProgress() const { return m_inProgress; }

  void start(const KaString& displayString = KaString()) override;
  void stop() override;

private:
  KaDbDatabaseImpl* m_pDbImpl = nullptr;
  bool m_inProgress = false;
};

#endif
