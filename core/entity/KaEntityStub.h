#ifndef KA_ENTITY_STUB_H
#define KA_ENTITY_STUB_H

#include "KaDbObjectId.h"

// The neighbours of an entity in its owner's list, as files of R2000 and older link them.
class KaEntityStub
{
public:
  KaEntityStub() = default;
  KaEntityStub(const KaDbObjectId& previous, const KaDbObjectId& next) : m_previous(previous), m_next(next) {}

  KaDbObjectId m_previous;
  KaDbObjectId m_next;
};

#endif
