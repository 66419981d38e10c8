#ifndef KA_OBJ_PAGE_RESOLVER2_H
#define KA_OBJ_PAGE_RESOLVER2_H

#include "KaObjPageResolver.h"

// The page resolver of an object that had transient reactors: its page owns a reference of each, so
// the database's end brings such objects back to release them properly.
class KA_EXPORT KaObjPageResolver2 : public KaObjPageResolver
{
public:
  using KaObjPageResolver::KaObjPageResolver;

  bool hasReactors() const override;
};

#endif
