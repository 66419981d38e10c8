#ifndef KA_DB_LAID_OUT_OBJECT_H
#define KA_DB_LAID_OUT_OBJECT_H

#include "KaDbObject.h"
#include "KaDbViewStyleLayout.h"

class KaDbLaidOutObjectImpl;

// What view styles and render settings share: a section of their kind (model documentation view style,
// render settings) and a section of their own, each kept as its files give it (KaDbViewStyleLayout). A file
// whose groups do not follow that order leaves the object carried as read. Not a class of drawings: the
// run-time classes are its subclasses.
class KaDbLaidOutObject : public KaDbObject
{
public:
  KaString description() const;
  void setDescription(const KaString& description);
  // The fields of the object's own section, in file order, and their layout.
  const KaDbViewStyleLayout& ownLayout() const;
  KaDbViewStyleLayout::Values fields() const;
  // Refused (invalid input) when the values are not one per field of the layout.
  KaResult setFields(const KaDbViewStyleLayout::Values& values);

protected:
  explicit KaDbLaidOutObject(KaDbLaidOutObjectImpl* pImpl);
};

#endif
