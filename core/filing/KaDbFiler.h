#ifndef KA_DB_FILER_H
#define KA_DB_FILER_H

#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbFilerController;
class KaDbAuditInfo;

// The drawing enumerations the filers speak in; their values are defined with the other KaDb
// enumerations.
namespace KaDb
{
enum FilerType : int;       // 0 file, 1 copy, 2 undo, 3 two-pass DXF, 4 id translation, 5 page,
                            // 6 deep clone, 7 id collection, 8 purge, 9 wblock clone
enum DwgVersion : int;      // 23 the 2000 format, 25 2004, 27 2007, ...
enum MaintReleaseVer : int;
} // namespace KaDb

// The base of every filer: what kind it is, which file version and database it works for.
class KaDbFiler : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbFiler);

  virtual KaDb::FilerType filerType() const = 0;
  virtual KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const = 0;
  // Null when the filer works for no database.
  virtual KaDbDatabase* database() const;
  // The controller driving a load or save; null by default.
  virtual KaDbFilerController* controller() const;
  // The audit context of the controller; null without a controller.
  virtual KaDbAuditInfo* getAuditInfo() const;
};

#endif
