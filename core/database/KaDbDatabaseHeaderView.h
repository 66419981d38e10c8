#ifndef KA_DB_DATABASE_HEADER_VIEW_H
#define KA_DB_DATABASE_HEADER_VIEW_H

#include "KaCharacterProperties.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDatabaseImpl;

// The header values the drawing's own services work by, as stored and read only: the units formatter
// (units, precisions, angle base and direction, the coordinate systems of model and paper space) and text iterators (the code
// page). The database has no getter of its own for them, and no service may change one behind its
// checks, undo and notifications.
class KA_EXPORT KaDbDatabaseHeaderView
{
public:
  // eNoDatabase for null.
  explicit KaDbDatabaseHeaderView(const KaDbDatabase* pDb);

  KaCodePageId getDWGCODEPAGE() const;
  KaInt16 getLUNITS() const;
  KaInt16 getLUPREC() const;
  KaInt16 getAUNITS() const;
  KaInt16 getAUPREC() const;
  KaInt16 getUNITMODE() const;
  double getANGBASE() const;
  bool getANGDIR() const;
  bool getTILEMODE() const;
  KaGePoint3d getUCSORG() const;
  KaGeVector3d getUCSXDIR() const;
  KaGeVector3d getUCSYDIR() const;
  KaGePoint3d getPUCSORG() const;
  KaGeVector3d getPUCSXDIR() const;
  KaGeVector3d getPUCSYDIR() const;

private:
  const KaDbDatabaseImpl* m_pImpl;
};

#endif
