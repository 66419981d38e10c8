#ifndef KA_ERROR_WITH_ID_H
#define KA_ERROR_WITH_ID_H

#include "KaDbObjectId.h"
#include "KaError.h"

// A failure that concerns one object: the report carries its id (handle) and class name.
class KA_EXPORT KaError_WithId : public KaError
{
public:
  KaError_WithId(KaResult code, const KaDbObjectId& id, const KaString& className = KaString(),
                 const KaString& text = KaString());
  const KaDbObjectId& objectId() const { return m_id; }
  const KaString& className() const { return m_className; }

private:
  KaDbObjectId m_id;
  KaString m_className;
};

#endif
