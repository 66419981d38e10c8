/*
 * Keeps the ids of a buffer in pages and gives positions to walk them. A position is a pair of
 * indexes, valid for at() only while atEnd() is false, and step() and removeAt() move it on.
 */
#ifndef KA_DB_ID_BUFFER_IMPL_H
#define KA_DB_ID_BUFFER_IMPL_H

#include "KaDbFilterImpl.h"

#include <cstddef>
#include <vector>

class KaDbIdBuffer;

// The ids in pages of 128: appending fills the last page, a page left empty by a removal goes.
class KA_EXPORT KaDbIdBufferImpl : public KaDbObjectImpl
{
public:
  static constexpr std::size_t kPageSize = 128;
  struct Position
  {
    std::size_t page = 0;
    std::size_t index = 0;
  };

  static KaDbIdBufferImpl* getImpl(const KaDbIdBuffer* pBuffer);
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // The base class step runs only when the filter step returned true.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override
  {
    return KaDbFilterImpl::decomposeR14Object(pObject, saveType, version) &&
           KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  }

  std::size_t size() const { return m_count; }
  void append(const KaDbObjectId& id);
  void clear();
  bool atEnd(const Position& at) const { return at.page >= m_pages.size(); }
  const KaDbObjectId& at(const Position& p) const { return m_pages[p.page][p.index]; }
  void step(Position& p) const;
  // The position stays on the id that followed.
  void removeAt(Position& p);
  // The visitor must not add or remove ids, since that would invalidate the running loops.
  template <class Visit>
  void forEach(Visit visit) const
  {
    for (const auto& page : m_pages)
      for (const KaDbObjectId& id : page)
        visit(id);
  }
  std::size_t pageCount() const { return m_pages.size(); }

  // Holds no empty page between calls.
  std::vector<std::vector<KaDbObjectId>> m_pages;
  // Equals the sum of the page sizes; append, removeAt and clear change both together.
  std::size_t m_count = 0;
  KaUInt8 m_flags = 0;
};

#endif
