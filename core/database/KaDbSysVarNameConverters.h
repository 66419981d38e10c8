#ifndef KA_DB_SYS_VAR_NAME_CONVERTERS_H
#define KA_DB_SYS_VAR_NAME_CONVERTERS_H

#include "KaDbObjectId.h"
#include "KaResBuf.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;

// The frame every name converter shares: direction 1 rewrites the name as the id findId(name) gives (330),
// any other direction the id as the name nameOf(id) gives (5005), the null id as the empty name.
template <class FindId, class NameOf>
void kadbRewriteName(KaDbDatabase* pDb, KaResBuf* pValue, int direction, FindId findId, NameOf nameOf)
{
  if (direction == 1)
  {
    const KaDbObjectId id = findId(pValue->getString());
    pValue->setRestype(330);
    pValue->setObjectId(id);
    return;
  }
  const KaDbObjectId id = pValue->getObjectId(pDb);
  const KaString name = id.isNull() ? KaString() : nameOf(id);
  pValue->setRestype(5005);
  pValue->setString(name);
}

// Name converters of id-valued system variables, with the signature of a dictionary entry's converter. The
// value is rewritten in place: direction 1 turns a name (5005) into an id (330), any other direction an id
// into its name. The five dictionary converters look names up as keys of their dictionary (made when
// missing); only the empty name gives the null id, any other name the dictionary lacks fails with 5, and
// an id that is no entry gives the empty name.
KA_EXPORT void map_type_KATLAYOUTID(KaDbDatabase* pDb, KaResBuf* pValue, int direction);
KA_EXPORT void map_type_KATTABLESTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction);
KA_EXPORT void map_type_KATMLEADERSTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction);
KA_EXPORT void map_type_KATVIEWDETAILSTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction);
KA_EXPORT void map_type_KATVIEWSECTIONSTYLEID(KaDbDatabase* pDb, KaResBuf* pValue, int direction);
// UCSNAME: a name stays a name (direction 1 changes nothing); an id (330) gives its UCS record's name, the
// empty name for the null id; an orthographic view number 1..6 gives "*TOP*" .. "*RIGHT*", any other number
// the empty name.
KA_EXPORT void map_type_KATUCSNAME(KaDbDatabase* pDb, KaResBuf* pValue, int direction);

#endif
