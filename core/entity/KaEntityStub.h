#ifndef KA_ENTITY_STUB_H
#define KA_ENTITY_STUB_H

#include "KaDbObjectId.h"

#include <cstdint>
#include <memory>

// The neighbours of an entity in its owner's list, as files of R2000 and older link them.
class KaEntityStub
{
public:
  KaEntityStub() = default;
  KaEntityStub(const KaDbObjectId& previous, const KaDbObjectId& next) : m_previous(previous), m_next(next) {}

  // Nearly every entity of such a file is linked to the handles either side of its own: those keep no
  // record, only this mark in its place (never dereferenced), and their ids are looked up when asked.
  static KaEntityStub* adjacentMark() { return reinterpret_cast<KaEntityStub*>(std::uintptr_t{1}); }
  struct Release
  {
    void operator()(KaEntityStub* p) const
    {
      if (p != adjacentMark())
        delete p;
    }
  };
  using Owner = std::unique_ptr<KaEntityStub, Release>;

  KaDbObjectId m_previous;
  KaDbObjectId m_next;
};

#endif
