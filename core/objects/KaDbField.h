#ifndef KA_DB_FIELD_H
#define KA_DB_FIELD_H

#include "KaDbObject.h"

// A field attached to an object under a name. The class itself, its contents, evaluation and filing
// come from an outside module; the object model needs only what is declared here.
class KA_EXPORT KaDbField : public KaDbObject
{
public:
  // Called with the database before the field is stored on an object of that database.
  virtual KaResult postInDatabase(KaDbDatabase* pDb) = 0;

protected:
  KaDbField() = default;
  // The module's field brings its own record.
  explicit KaDbField(KaDbObjectImpl* pImpl) : KaDbObject(pImpl) {}
};

#endif
