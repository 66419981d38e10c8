/*
 * Walks, searches, resizes and re-encodes the application blocks of an extended-data container.
 * nextItem parses the block at a position into an Item and moves the position on, while
 * setNextItem replaces the block there, or adds one at the end, and moves on likewise. An Item
 * filled by nextItem points into the container's bytes, so it holds only until those change. The
 * application form is chosen when a block goes into an empty container, and m_isR15 decides which
 * cursor class reads the values.
 */
#ifndef KA_XDATA_BASE_H
#define KA_XDATA_BASE_H

#include "KaBinaryData.h"
#include "KaDbObjectId.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaString.h"
#include "KaXDataIterator.h"
#include "KaXDataIteratorImpl.h"
#include "KaXDataR21IteratorImpl.h"

#include <cstring>
#include <memory>
#include <string>

class KaDbDatabase;

// One byte container of an object's extended data: application blocks one after another. A block is
// the application (id form: the record's stub pointer; name form: UInt16 length and UTF-8 name), a
// UInt16 data length and the value items. RegApp supplies the name/id conversions.
template <class RegApp>
class KaXDataBase
{
public:
  // Limit for a whole block, its application header and length field included, not just for its
  // values.
  static constexpr KaUInt32 kMaxBlock = 65535;

  // One block while the container is walked or written.
  class Item
  {
  public:
    // The id is looked up from the name on first use and then kept. Without a database, an item
    // that has only a name answers with a null id.
    KaDbObjectId getAppId(KaDbDatabase* pDb = nullptr)
    {
      if (m_appId.isNull() && pDb && !m_appName.isEmpty())
        m_appId = RegApp::getRegAppId(m_appName, pDb);
      return m_appId;
    }
    KaString getAppName()
    {
      if (m_appName.isEmpty() && !m_appId.isNull())
        m_appName = RegApp::getRegAppName(m_appId);
      return m_appName;
    }
    void setAppId(const KaDbObjectId& id) { m_appId = id; m_appName.empty(); }
    // The id is dropped so that getAppId looks it up for the new name instead of returning the
    // previous one.
    void setAppName(const KaString& name) { m_appName = name; m_appId = KaDbObjectId(); }
    // A cursor of the container's layout over this block's values.
    void initReadIterator(KaXDataIterator& iter, bool layerNamesAsHandles) const
    {
      // Needs an item filled by nextItem, which sets the byte container, offset and length. The
      // cursor is confined to this block's values and so cannot run into the next application.
      KaXDataIteratorImpl* pImpl = KaXDataIteratorImpl::getImpl(&iter);
      pImpl->init(m_pBytes, m_dataOffset, m_dataOffset + m_dataLength);
      pImpl->setTreatLayerNameAsHandle(layerNamesAsHandles);
    }
    std::unique_ptr<KaXDataIterator> getReadIterator(bool layerNamesAsHandles) const
    {
      auto p = newIterator(m_isR15);
      initReadIterator(*p, layerNamesAsHandles);
      return p;
    }
    static std::unique_ptr<KaXDataIterator> getWriteIterator(KaBinaryData& buffer, bool preR21, bool layerNamesAsHandles)
    {
      auto p = newIterator(preR21);
      KaXDataIteratorImpl* pImpl = KaXDataIteratorImpl::getImpl(p.get());
      // The open-ended range lets the buffer grow while items are written.
      pImpl->init(&buffer, 0, 0xFFFFFFFFu);
      pImpl->setTreatLayerNameAsHandle(layerNamesAsHandles);
      return p;
    }
    static std::unique_ptr<KaXDataIterator> newIterator(bool preR21)
    {
      return preR21 ? std::make_unique<KaXDataIterator>(new KaXDataIteratorImpl)
                    : std::make_unique<KaXDataIterator>(new KaXDataR21IteratorImpl);
    }

    KaDbObjectId m_appId;
    KaString m_appName;
    KaBinaryData* m_pBytes = nullptr;
    KaUInt16 m_dataLength = 0;
    const KaUInt8* m_pData = nullptr; // source bytes to store; null: reserve and point here after storing
    KaUInt8* m_pStored = nullptr;     // where the stored block's values are
    KaUInt32 m_dataOffset = 0;
    bool m_isR15 = false;
  };

  KaXDataBase() = default;
  KaXDataBase(const KaXDataBase& other) = default;
  KaXDataBase& operator=(const KaXDataBase& other) = default;

  KaBinaryData& bytes() { return m_bytes; }
  const KaBinaryData& bytes() const { return m_bytes; }
  bool empty() const { return m_bytes.empty(); }
  KaUInt32 endPos() const { return static_cast<KaUInt32>(m_bytes.size()); }

  KaUInt32 firstItemPos() const { return 0; }

  // The position is changed only after the whole block has been checked, so a damaged block throws
  // and leaves it where it was.
  bool nextItem(KaUInt32& pos, Item& item)
  {
    if (pos >= endPos())
      return false;
    KaUInt32 p = pos;
    if (m_appAsId)
    {
      need(p, sizeof(void*));
      void* stub;
      // Blocks follow each other without padding, so the pointer may be unaligned and is copied
      // bytewise. Being a raw pointer, it has meaning only within the running process.
      std::memcpy(&stub, m_bytes.data() + p, sizeof(void*));
      item.setAppId(KaDbObjectId(static_cast<KaDbStub*>(stub)));
      p += sizeof(void*);
    }
    else
    {
      const KaUInt16 m = u16(p);
      p += 2;
      need(p, m);
      item.setAppName(KaString(kaUtf8ToWide(std::string_view(reinterpret_cast<const char*>(m_bytes.data() + p), m))));
      p += m;
    }
    const KaUInt16 n = u16(p);
    p += 2;
    need(p, n);
    item.m_pBytes = &m_bytes;
    item.m_dataLength = n;
    item.m_dataOffset = p;
    item.m_pStored = n ? m_bytes.asArrayPtr() + p : nullptr;
    item.m_isR15 = m_isR15;
    // The next block starts right behind this one's values.
    pos = p + n;
    return true;
  }

  bool find(const KaString& name, Item& item)
  {
    KaUInt32 pos = 0;
    // Names are compared without regard to case. When nothing matches, the item is left holding
    // the last block walked.
    while (nextItem(pos, item))
      if (item.getAppName().iCompare(name.c_str()) == 0)
        return true;
    return false;
  }

  KaUInt32 find(const KaString& name)
  {
    KaUInt32 pos = 0;
    Item item;
    // nextItem moves pos past the block it reads, so the start is remembered in at before each
    // step. The end position returned for a missing name is where setNextItem would add a block.
    for (KaUInt32 at = pos; nextItem(pos, item); at = pos)
      if (item.getAppName().iCompare(name.c_str()) == 0)
        return at;
    return endPos();
  }

  KaUInt32 itemSize(KaUInt32 pos)
  {
    if (pos >= endPos())
      return 0;
    KaUInt32 p = pos;
    Item item;
    // Walks a copy of the position, so the size comes from the same parsing and checks as
    // nextItem.
    nextItem(p, item);
    return p - pos;
  }

  // Resizes the block at pos to newSize bytes; null when pos is at the end afterwards.
  KaUInt8* itemResize(KaUInt32 pos, KaUInt32 newSize)
  {
    if (newSize > kMaxBlock)
      throw KaError(eXdataSizeExceeded);
    // At the end of the container the old size is 0, so the same call adds a new block.
    kaXDataSplice(m_bytes, pos, itemSize(pos), newSize);
    return pos < endPos() ? m_bytes.asArrayPtr() + pos : nullptr;
  }

  void setNextItem(KaUInt32& pos, Item& item, KaDbDatabase* pDb)
  {
    pDb = RegApp::regAppDatabase(pDb);
    // Blocks in one container share a single application form. It is therefore settled only while
    // the container is empty, and later calls follow it whatever database they pass.
    if (m_bytes.empty())
      m_appAsId = pDb != nullptr;
    // A block without values is not stored: an existing one is removed and the position stays, now
    // naming the block that followed it.
    if (item.m_dataLength == 0)
    {
      if (pos < endPos())
        kaXDataSplice(m_bytes, pos, itemSize(pos), 0);
      return;
    }
    std::string name;
    KaDbObjectId id;
    if (m_appAsId)
    {
      id = item.getAppId(pDb);
      if (id.isNull())
        throw KaError(eInvalidRegApp);
    }
    else
    {
      name = item.getAppName().toUtf8();
      if (name.empty())
        throw KaError(eInvalidRegApp);
    }
    // With 10 value bytes, the application "ACAD" by name takes 2 + 4 for the header, 2 for the
    // length and 10, so 18 in all; an 8-byte pointer instead makes it 20.
    const KaUInt32 header = m_appAsId ? static_cast<KaUInt32>(sizeof(void*)) : 2 + static_cast<KaUInt32>(name.size());
    const KaUInt64 total = static_cast<KaUInt64>(header) + 2 + item.m_dataLength;
    if (total > kMaxBlock)
      throw KaError(eXdataSizeExceeded);
    // The application was resolved and the total checked above, so those failures leave the old
    // block intact. Resizing may move the bytes, hence m_pData must point outside this container.
    KaUInt8* p = itemResize(pos, static_cast<KaUInt32>(total));
    if (m_appAsId)
    {
      void* stub = static_cast<KaDbStub*>(id);
      std::memcpy(p, &stub, sizeof(void*));
    }
    else
    {
      const KaUInt16 m = static_cast<KaUInt16>(name.size());
      std::memcpy(p, &m, 2);
      std::memcpy(p + 2, name.data(), name.size());
    }
    std::memcpy(p + header, &item.m_dataLength, 2);
    // Without source bytes the space is only reserved, and the caller fills it through m_pStored
    // before the container changes again.
    if (item.m_pData)
      std::memcpy(p + header + 2, item.m_pData, item.m_dataLength);
    item.m_pStored = p + header + 2;
    pos += static_cast<KaUInt32>(total);
  }

  // Rewrites every block in the wanted item layout.
  void convertToFormat(bool preR21, KaDbDatabase* pDb)
  {
    if (preR21 == m_isR15)
      return;
    try
    {
      // convertTo builds a separate container, so if it throws, the second attempt still starts
      // from the original blocks.
      convertTo(preR21, pDb, pDb);
    }
    catch (const KaError& e)
    {
      // An application named by a name the table no longer has: the block keeps names.
      if (e.code() != eInvalidRegApp || m_appAsId)
        throw;
      convertTo(preR21, pDb, nullptr);
    }
  }

  // pAppDb: the database whose table the applications are named by id from (null: by name).
  void convertTo(bool preR21, KaDbDatabase* pDb, KaDbDatabase* pAppDb)
  {
    KaXDataBase fresh;
    fresh.m_isR15 = preR21;
    KaUInt32 pos = 0, outPos = 0;
    Item item;
    while (nextItem(pos, item))
    {
      KaBinaryData scratch;
      // Layer names are not treated as handles on either side, so both cursors handle them alike.
      auto pRead = item.getReadIterator(false);
      auto pWrite = Item::getWriteIterator(scratch, preR21, false);
      while (!pRead->atEndOfApp())
      {
        KaResBufPtr pRb = pRead->readItem(pDb);
        // An item without a value type ends the reading of this block; the items before it are
        // kept.
        if (KaDxfCode::_getType(pRb->restype()) == KaDxfCode::kNone)
          break;
        pWrite->writeItem(pRb.get(), pDb);
      }
      // Tested before the cast to 16 bits, which would turn 65546 into 10. A block that yields no
      // values is dropped, since setNextItem stores nothing for length 0.
      if (scratch.size() > 0xFFFF)
        throw KaError(eXdataSizeExceeded);
      Item out;
      if (m_appAsId)
        out.setAppId(item.m_appId);
      else
        out.setAppName(item.getAppName());
      out.m_dataLength = static_cast<KaUInt16>(scratch.size());
      // The scratch buffer lives only for this round, which is enough because setNextItem copies
      // from it at once.
      out.m_pData = scratch.data();
      fresh.setNextItem(outPos, out, pAppDb);
    }
    *this = fresh;
  }

  // Changes only the flag that selects the cursor class; the stored bytes stay as they are.
  // convertToFormat is the call that re-encodes them.
  void setXDataFormatIsR15(bool on) { m_isR15 = on; }
  bool isInR15Format() const { return m_isR15; }
  bool getAppAsIdFlag() const { return m_appAsId; }

private:
  void need(KaUInt32 p, KaUInt32 n) const
  {
    // Comparing with the space left, instead of adding p and n, keeps large values from wrapping
    // past the test.
    if (p > endPos() || n > endPos() - p)
      throw KaError(eInvalidInput, L"damaged extended-data container");
  }
  KaUInt16 u16(KaUInt32 p) const
  {
    need(p, 2);
    KaUInt16 v;
    std::memcpy(&v, m_bytes.data() + p, 2);
    return v;
  }

  KaBinaryData m_bytes;
  bool m_appAsId = false;
  bool m_isR15 = false;
};

#endif
