/*
 * Turns a DWG 2018 file image into a record of its pages, gaps and sections, and uses that record
 * to save changed sections back into the same stream. The save reads the whole file into memory,
 * decides per section whether its pages stay, and gives new pages an address from the old gaps or
 * past the end. Page bytes are queued, not written, while the section map, the page map and the
 * encrypted head are built from those addresses. The order matters: data pages come before the
 * section map that lists them, that map before the page map, and both before the head that points
 * at them. Output to the stream starts once all of this has succeeded.
 */
#include "KaDwgR18IncrementalWriter.h"
#include "GapsMapEntry.h"
#include "KaDwgFileReader.h"
#include "KaDwgR18PageMapWriter.h"
#include "KaError.h"
#include "KaStreamBuf.h"
#include "KaDwgPageBytes.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace IncSaveNamespace;

namespace
{
using namespace KaDwgPageBytes;
using Info = KaDwgR18IncrementalInfo;
using Container = KaDwgR18Container;

// Pages begin here, right after the plain and encrypted head. Some head fields count from this
// point and others from the file's start, so check which kind a field is before using it.
constexpr KaUInt64 kPagesStart = 0x100;
// Bytes in front of a data page's contents. Addresses of the preview and summary data are the
// page's offset plus this.
constexpr KaUInt32 kPageHead = 32;

// In `write` the calls to this come before the first byte is put out, so a failure raised here
// leaves the file unchanged. Keep new checks above the writing loop.
[[noreturn]] void fail(const KaString& why)
{
  throw KaError(eDwgNeedsRecovery, KaString(L"Incremental save: ") + why);
}

// The page map's records as the entries write themselves.
class PageMapBytes : public KaDwgR18PageMapWriter
{
public:
  explicit PageMapBytes(Info* pInfo) : m_pInfo(pInfo) {}
  // The cast keeps the bits of a negative id, so gap -12 goes out as 0xFFFFFFF4 and `describe`
  // gets -12 back by the opposite cast.
  void wrInt32(KaInt32 value) override { putRl(bytes, static_cast<KaUInt32>(value)); }
  Info* incrementalInfo() const override { return m_pInfo; }
  std::string bytes;

private:
  Info* m_pInfo;
};

// A page the new file uses, other than the page map.
struct Extent
{
  // Counted from the file's start, as are the offsets of the page map entries.
  KaUInt64 offset;
  // The whole room the page takes, head and padding included, so offset plus size is where the
  // next page or gap may begin.
  KaUInt32 size;
  KaInt32 id;
};

// A tree node holds a position in the page list, not an id, so the id is looked up through the
// list. An absent node, as in an empty tree, gives 0.
KaInt32 pageIdOfNode(const Info& info, GapsTreeNode* pNode)
{
  const PagesMapEntry* pEntry = pNode ? info.pageAt(pNode->getNodeValue()) : nullptr;
  return pEntry ? pEntry->getPageId() : 0;
}
} // namespace

// Decrypts the head, follows its address to the page map, and rebuilds each entry's file address
// by adding up sizes. The gap tree is filled along the way, and the sections are copied from the
// container.
KaSharedPtr<Info> KaDwgR18IncrementalWriter::describe(const KaUInt8* p, std::size_t n, const Container& container)
{
  if (n < kPagesStart)
    fail(L"the file is shorter than its head");
  KaUInt8 head[Container::kEncryptedSize];
  // The head is decrypted in a copy, since the caller's bytes are const and `write` later reuses
  // them as the base of the new head.
  std::memcpy(head, p + Container::kEncryptedAt, sizeof head);
  Container::crypt(head, sizeof head);
  KaSharedPtr<Info> pInfo(new Info);
  Info::FileHeader& h = pInfo->fileHeader;
  h.rootTreeNodeGap = static_cast<KaInt32>(rl(head + 0x18));
  h.lowermostLeftTreeNodeGap = static_cast<KaInt32>(rl(head + 0x1C));
  h.lowermostRightTreeNodeGap = static_cast<KaInt32>(rl(head + 0x20));
  h.lastSectionPageId = static_cast<KaInt32>(rl(head + 0x28));
  h.lastSectionPageEndAddress = rll(head + 0x2C);
  h.secondHeaderAddress = rll(head + 0x34);
  h.gapsAmount = rl(head + 0x3C);
  h.sectionPagesAmount = rl(head + 0x40);
  h.sectionPageMapId = static_cast<KaInt32>(rl(head + 0x50));
  h.sectionPageMapAddress = rll(head + 0x54);
  h.sectionMapId = static_cast<KaInt32>(rl(head + 0x5C));
  h.sectionPageArraySize = rl(head + 0x60);
  h.gapArraySize = rl(head + 0x64);
  h.crc = rl(head + 0x68);
  // The stored address counts from the start of the pages, hence the addition; `write` subtracts
  // the same amount when it fills this field.
  const std::vector<KaUInt8> map = container.systemPage(h.sectionPageMapAddress + kPagesStart, Container::kPageMapType, L"Page map");
  // The map stores no addresses, just sizes in file order. With sizes 0x120 and 0x80, the first
  // page is at 0x100, the second at 0x220 and the next entry at 0x2A0. Gaps must be counted too,
  // or all later addresses would shift.
  KaUInt64 address = kPagesStart;
  // The subtraction cannot wrap: `at` moves by 8 after this test and by 16 more after the test for
  // a gap, so it stays within the map. Fewer than 8 bytes left over are ignored.
  for (std::size_t at = 0; map.size() - at >= 8;)
  {
    const auto id = static_cast<KaInt32>(rl(map.data() + at));
    const KaUInt32 size = rl(map.data() + at + 4);
    at += 8;
    if (id < 0)
    {
      // A negative id marks a gap, whose record has 16 bytes more than a page's. They are skipped
      // because the tree is built afresh from the sizes.
      if (map.size() - at < 16)
        fail(L"a gap entry of the page map ends early");
      at += 16;
      auto* pGap = new GapsMapEntry(id, size, address);
      const KaUInt32 position = pInfo->appendPage(KaSharedPtr<PagesMapEntry>(pGap));
      // Entry and node refer to each other: the node by the entry's position in the page list, the
      // entry by the node itself. The position must therefore be known before the node is
      // inserted.
      pGap->setNode(pInfo->gapsTree.insertNode(size, position));
    }
    else
      pInfo->appendPage(KaSharedPtr<PagesMapEntry>(new PagesMapEntry(id, size, address)));
    address += size;
  }
  for (const Container::SectionInfo& s : container.sections())
  {
    Info::Section& section = pInfo->sections[KaString(s.name.c_str())];
    section.sectionId = static_cast<KaInt32>(s.id);
    section.dataSize = s.size;
    section.maxPageSize = s.maxPageSize;
    section.compressed = static_cast<KaInt32>(s.compressed);
    section.encrypted = static_cast<KaInt32>(s.encrypted);
    for (const Container::PageRef& page : s.pages)
      section.pageIds.push_back(static_cast<KaInt32>(page.number));
  }
  return pInfo;
}

KaSharedPtr<Info> KaDwgR18IncrementalWriter::write(KaStreamBuf* pStream, std::vector<Container::SectionData>& sections,
                                                    const PreviewAt& previewAt, KaUInt16 codePage)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  // The file as it is now, not as it was read: its maps are what must stay readable.
  const KaUInt64 length = pStream->length();
  // Addresses and byte counts are cast to 32 bits further on, so larger files are refused here,
  // before anything is read.
  if (length > 0xFFFFFFFFull || length < kPagesStart)
    fail(KaString().format(L"a file of %llu bytes is no DWG 2018 file", static_cast<unsigned long long>(length)));
  std::vector<KaUInt8> old(static_cast<std::size_t>(length));
  pStream->seek(0, KaDb::kSeekFromStart);
  pStream->getBytes(old.data(), static_cast<KaUInt32>(old.size()));
  if (KaDwgFileReader::pagedVersion(reinterpret_cast<const char*>(old.data())) != KaDb::kDHL_2018)
    fail(L"the file is no DWG 2018 file");
  Container container;
  std::vector<KaString> notes;
  container.read(old.data(), old.size(), false, &notes);
  const KaSharedPtr<Info> pOld = describe(old.data(), old.size(), container);

  // Becomes one more than the largest id in the old map, gaps counted by magnitude. Ids 1, 2, -3
  // and 5 give 6, so a new page cannot share an id with a kept one.
  KaInt32 nextId = 1;
  KaUInt64 mapEnd = kPagesStart;
  // Only the free pages of the old file take new pages: every other one is still the old file's.
  PagesMapList freePages;
  GapsTree freeTree(&freePages);
  for (const KaSharedPtr<PagesMapEntry>& pEntry : pOld->pagesMap)
  {
    const KaInt32 id = pEntry->getPageId();
    // Widened to 64 bits before negating, because the smallest 32-bit value has no positive
    // counterpart.
    const KaInt64 magnitude = id < 0 ? -static_cast<KaInt64>(id) : id;
    if (magnitude >= nextId)
      nextId = static_cast<KaInt32>(std::min<KaInt64>(magnitude + 1, 0x7FFFFFFF));
    if (id < 0)
    {
      freePages.push_back(KaSharedPtr<PagesMapEntry>(new PagesMapEntry(id, pEntry->getPageSize(), pEntry->getPageOffset())));
      freeTree.insertNode(pEntry->getPageSize(), static_cast<KaUInt32>(freePages.size() - 1));
    }
    mapEnd += pEntry->getPageSize();
  }
  if (mapEnd > old.size())
    fail(L"the page map reaches past the file's end");
  // Starts at the file's length, not at `mapEnd`, so appended pages leave the old closing copy of
  // the head in place.
  KaUInt64 end = old.size();
  // Gives a new page its address and takes that room out of the free tree. A gap of 0x400 at
  // 0x2000 asked for 0x180 gives 0x2000 and leaves a gap of 0x280 at 0x2180. Without a fitting gap
  // the page goes to `end`, which then moves on.
  auto place = [&](KaUInt32 size) -> KaUInt64 {
    if (GapsTreeNode* pNode = freeTree.findNodeIfGapSizeGreaterOrEqual(size))
    {
      const PagesMapEntry* pGap = freePages[pNode->getNodeValue()].get();
      const KaUInt64 at = pGap->getPageOffset();
      const KaUInt32 rest = pGap->getPageSize() - size;
      // Used entries stay in `freePages`, because the nodes hold positions in that list and
      // removing one would shift the rest. Dropping the node is enough to stop the room being
      // given out twice.
      freeTree.deleteNode(pNode);
      if (rest)
      {
        freePages.push_back(KaSharedPtr<PagesMapEntry>(new PagesMapEntry(0, rest, at + size)));
        freeTree.insertNode(rest, static_cast<KaUInt32>(freePages.size() - 1));
      }
      return at;
    }
    const KaUInt64 at = end;
    end += size;
    return at;
  };
  KaUInt32 nextSectionId = 1;
  for (const Container::SectionInfo& s : container.sections())
    nextSectionId = std::max(nextSectionId, s.id + 1);

  KaSharedPtr<Info> pNext(new Info);
  std::vector<Extent> live;
  std::vector<std::pair<KaUInt64, std::string>> writes;
  // Keeps the old preview address unless a preview section below sets it. The summary address
  // starts at 0 instead, so it stays 0 when no summary page is met.
  KaUInt64 imageAt = rl(old.data() + 0x0D);
  KaUInt64 summaryAt = 0;
  std::string sectionMap = Container::sectionMapHead(static_cast<KaUInt32>(sections.size()));
  for (Container::SectionData& section : sections)
  {
    const Container::SectionInfo* pWas = container.info(section.name.c_str());
    const bool preview = section.plain && previewAt && section.name == "AcDb:Preview";
    Info::Section& record = pNext->sections[KaString(section.name.c_str())];
    // Unchanged data keeps its pages.
    bool keep = false;
    // Pages can stay just when the stored form, plain or compressed, is the one now asked for;
    // equal data in the other form is still written anew.
    if (pWas && (pWas->compressed == 1) == section.plain)
    {
      try
      {
        const std::vector<KaUInt8> was = container.section(section.name.c_str());
        if (preview)
        {
          // The preview contains addresses that depend on its own place, so it is made again for
          // the old page's address and compared with what is stored there. This is tried just for
          // a preview of one page.
          const PagesMapEntry* pPage = pWas->pages.size() == 1 ? pOld->findPage(static_cast<KaInt32>(pWas->pages[0].number)) : nullptr;
          if (pPage)
          {
            std::vector<KaUInt8> here = previewAt(pPage->getPageOffset() + kPageHead);
            keep = here == was;
            if (keep)
            {
              section.data = std::move(here);
              imageAt = pPage->getPageOffset() + kPageHead;
            }
          }
        }
        else
          keep = was == section.data;
        // A page missing from the page map has no known address, so the section is rewritten. This
        // check is also what lets the code for kept sections use `findPage` without testing for
        // null.
        for (const Container::PageRef& page : pWas->pages)
          keep = keep && pOld->findPage(static_cast<KaInt32>(page.number)) != nullptr;
      }
      catch (const KaError&)
      {
        // Old data that does not read is written anew.
        keep = false;
      }
    }
    if (keep)
    {
      // A kept section repeats its old record, with the same ids, sizes and page records, since
      // its bytes on disk do not change.
      Container::putSectionRecord(sectionMap, pWas->size, static_cast<KaUInt32>(pWas->pages.size()), pWas->maxPageSize,
                                  pWas->compressed, pWas->id, pWas->encrypted, section.name);
      for (const Container::PageRef& page : pWas->pages)
      {
        const PagesMapEntry* pPage = pOld->findPage(static_cast<KaInt32>(page.number));
        if (page.start == 0 && section.name == Container::kSummaryName)
          summaryAt = pPage->getPageOffset() + kPageHead;
        // Kept pages must be listed here as well: whatever is not in `live` turns into a gap in
        // the new page map.
        live.push_back({pPage->getPageOffset(), pPage->getPageSize(), pPage->getPageId()});
        Container::putPageRecord(sectionMap, page.number, page.dataSize, page.start);
        record.pageIds.push_back(static_cast<KaInt32>(page.number));
      }
      record.sectionId = static_cast<KaInt32>(pWas->id);
      record.dataSize = pWas->size;
      record.maxPageSize = pWas->maxPageSize;
      record.compressed = static_cast<KaInt32>(pWas->compressed);
      record.encrypted = static_cast<KaInt32>(pWas->encrypted);
      continue;
    }
    const KaUInt32 sectionId = pWas ? pWas->id : nextSectionId++;
    const std::size_t maxPage = section.maxPage();
    // Page records are collected apart because the section's own record precedes them and holds
    // their count, known after the loop. Empty data gives a record with no pages.
    std::string pages;
    KaUInt32 nPages = 0;
    for (std::size_t start = 0; start < section.data.size(); start += maxPage)
    {
      const std::size_t n = std::min<std::size_t>(maxPage, section.data.size() - start);
      std::string packed;
      Container::appendPackedPage(packed, section.data.data() + start, n, section.plain);
      const auto pageSize = static_cast<KaUInt32>(padded(kPageHead + packed.size()));
      const KaUInt64 at = place(pageSize);
      // The address is known just after `place`, which needs the packed size first. So the preview
      // is packed once for its size, placed, then made again for its real address; a change of
      // size would make the reserved room wrong.
      if (preview && start == 0)
      {
        // Its pictures' addresses follow the page; the data keeps its size.
        std::vector<KaUInt8> here = previewAt(at + kPageHead);
        if (here.size() != section.data.size())
          fail(L"the preview changes its size with its place");
        section.data = std::move(here);
        packed.assign(reinterpret_cast<const char*>(section.data.data()), n);
        packed.resize(Container::plainPage(n), '\0');
        imageAt = at + kPageHead;
      }
      if (start == 0 && section.name == Container::kSummaryName)
        summaryAt = at + kPageHead;
      const KaInt32 id = nextId++;
      // Queued with its address; the stream is not touched until the maps and the head are
      // complete.
      writes.emplace_back(at, Container::dataPageBytes(sectionId, start, packed, at));
      live.push_back({at, pageSize, id});
      Container::putPageRecord(pages, static_cast<KaUInt32>(id), static_cast<KaUInt32>(packed.size()), start);
      record.pageIds.push_back(id);
      ++nPages;
    }
    Container::putSectionRecord(sectionMap, section.data.size(), nPages, static_cast<KaUInt32>(maxPage),
                                section.plain ? 1 : 2, sectionId, 0, section.name);
    sectionMap += pages;
    record.sectionId = static_cast<KaInt32>(sectionId);
    record.dataSize = section.data.size();
    record.maxPageSize = static_cast<KaUInt32>(maxPage);
    record.compressed = section.plain ? 1 : 2;
  }
  // The section map is placed after the sections' pages because it holds their ids, and it is a
  // page of its own in the page map.
  const KaInt32 sectionMapId = nextId++;
  const std::string sectionMapPage = Container::systemPageBytes(Container::kSectionMapType, sectionMap);
  const KaUInt64 sectionMapAt = place(static_cast<KaUInt32>(sectionMapPage.size()));
  writes.emplace_back(sectionMapAt, sectionMapPage);
  live.push_back({sectionMapAt, static_cast<KaUInt32>(sectionMapPage.size()), sectionMapId});
  // `buildMap` walks the pages with a cursor that moves forward, so unsorted pages would be
  // reported as overlapping.
  std::sort(live.begin(), live.end(), [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
  const KaInt32 pageMapId = nextId++;
  // Gaps are numbered on from here and negated: if this is 12 they are -12, -13 and so on. Each
  // trial map starts again from this number, so discarded trials use up no ids.
  const KaInt32 firstGapId = nextId;

  // The new page map in file order, its own page at `at`: what no page uses up to `coverEnd` is free.
  // The map names its own size: it settles once the page is no larger than it says.
  struct Map
  {
    KaSharedPtr<Info> pInfo;
    std::string page;
    KaUInt64 end = 0;
    KaInt32 lastId = 0;
    KaInt32 nextId = 0;
  };
  // Lays out all pages and gaps for one possible place of the page map, then repeats with the size
  // that came out until the map fits the size it states for itself. That size grows with each
  // repeat.
  auto buildMap = [&](KaUInt64 at, KaUInt64 coverEnd) {
    Map map;
    for (KaUInt32 ownSize = 0;;)
    {
      map.pInfo = KaSharedPtr<Info>(new Info);
      Info& info = *map.pInfo;
      KaInt32 gapId = firstGapId;
      KaUInt64 cursor = kPagesStart;
      auto addGap = [&](KaUInt64 upTo) {
        while (upTo > cursor)
        {
          // A gap's size is a 32-bit field, so a very long free stretch is split into several
          // gaps.
          const auto size = static_cast<KaUInt32>(std::min<KaUInt64>(upTo - cursor, 0x7FFFFFE0));
          const KaUInt32 position = info.appendPage(KaSharedPtr<PagesMapEntry>(new GapsMapEntry(-gapId++, size, cursor)));
          auto* pGap = static_cast<GapsMapEntry*>(info.pageAt(position));
          pGap->setNode(info.gapsTree.insertNode(size, position));
          cursor += size;
        }
      };
      auto addPage = [&](const Extent& e) {
        // Guards the layout: two pages claiming the same bytes stop the save here, before any
        // write.
        if (e.offset < cursor)
          fail(KaString().format(L"page %d overlaps the page before it", e.id));
        addGap(e.offset);
        info.appendPage(KaSharedPtr<PagesMapEntry>(new PagesMapEntry(e.id, e.size, e.offset)));
        cursor = e.offset + e.size;
      };
      const Extent self{at, ownSize, pageMapId};
      bool selfPlaced = false;
      for (const Extent& e : live)
      {
        // The map's own page is slipped in at its place in file order, because readers derive
        // addresses from the order of entries.
        if (!selfPlaced && at < e.offset)
        {
          addPage(self);
          selfPlaced = true;
        }
        addPage(e);
      }
      if (!selfPlaced)
      {
        // After every other page: what lies between is free.
        addGap(std::min(at, coverEnd));
        addPage(self);
      }
      addGap(coverEnd);
      PageMapBytes records(&info);
      // Records are written after all entries are appended and the gap tree is full, so a gap's
      // record is made with the finished tree.
      for (const KaSharedPtr<PagesMapEntry>& pEntry : info.pagesMap)
        pEntry->writeToStream(&records);
      map.page = Container::systemPageBytes(Container::kPageMapType, records.bytes);
      if (map.page.size() <= ownSize)
      {
        // Padded with zeros up to the size already entered in the map, so that the page fills the
        // room it claims.
        map.page.resize(ownSize, '\0');
        map.end = cursor;
        map.lastId = info.pagesMap.back()->getPageId();
        map.nextId = gapId;
        return map;
      }
      ownSize = static_cast<KaUInt32>(map.page.size());
    }
  };
  // The closing copy of the head follows the pages. When no page went past the old file's end it takes
  // the place of the old one, so saves that find room in free pages do not grow the file.
  constexpr KaUInt64 kTail = 20 + Container::kEncryptedSize;
  // `end` still equal to the file's length means no page was appended. The closing copy may then
  // start where the old pages ended, provided it fits within the old length.
  const KaUInt64 tailAt = end == old.size() && mapEnd + kTail <= old.size() ? mapEnd : end;
  KaUInt64 pageMapAt = end;
  // The fallback puts the page map past the end. Its size is also the first estimate for finding a
  // gap.
  Map map = buildMap(end, end);
  // Into a free page large enough when there is one: the map may grow by the free page it splits.
  for (KaUInt32 need = static_cast<KaUInt32>(map.page.size()), round = 0; round < 3; ++round)
  {
    GapsTreeNode* pNode = freeTree.findNodeIfGapSizeGreaterOrEqual(need);
    if (!pNode)
      break;
    const PagesMapEntry* pGap = freePages[pNode->getNodeValue()].get();
    Map there = buildMap(pGap->getPageOffset(), tailAt);
    if (there.page.size() <= pGap->getPageSize())
    {
      pageMapAt = pGap->getPageOffset();
      map = std::move(there);
      break;
    }
    need = static_cast<KaUInt32>(there.page.size());
  }
  const std::string& pageMapPage = map.page;
  // The map was built with its own record, which has pages and gaps but no sections, so the
  // sections gathered earlier are moved into it.
  for (auto& [name, section] : pNext->sections)
    map.pInfo->sections[name] = std::move(section);
  pNext = map.pInfo;
  nextId = map.nextId;
  // The pages end here; the closing copy of the head follows.
  const KaUInt64 pagesEnd = map.end;
  if (pagesEnd + kTail > 0xFFFFFFFFull)
    fail(L"the drawing is larger than a DWG file of 2018 can hold");

  // The highest number in use, gaps included: if the last gap is -14, `nextId` is 15 and this is
  // 14.
  const KaUInt32 maxId = static_cast<KaUInt32>(nextId - 1);
  Info::FileHeader& h = pNext->fileHeader;
  GapsTreeNode* pRoot = pNext->gapsTree.getRoot();
  h.rootTreeNodeGap = pageIdOfNode(*pNext, pRoot);
  h.lowermostLeftTreeNodeGap = pageIdOfNode(*pNext, pRoot ? pRoot->getLeftmostNodeOfSubtree() : nullptr);
  h.lowermostRightTreeNodeGap = pageIdOfNode(*pNext, pRoot ? pRoot->getRightmostNodeOfSubtree() : nullptr);
  // The id of the last entry in the page map, negative when the file's pages end in a gap.
  h.lastSectionPageId = map.lastId;
  h.lastSectionPageEndAddress = pagesEnd - kPagesStart;
  // Counted from the file's start, unlike the field above it. The 20 bytes are the closing page's
  // head, which stands before the encrypted copy and is counted in `kTail`.
  h.secondHeaderAddress = pagesEnd + 20;
  h.gapsAmount = pNext->gapsTree.getNodesQty();
  h.sectionPagesAmount = maxId;
  h.sectionPageMapId = pageMapId;
  h.sectionPageMapAddress = pageMapAt - kPagesStart;
  h.sectionMapId = sectionMapId;
  h.sectionPageArraySize = maxId;
  h.gapArraySize = h.gapsAmount;
  const std::string secret = Container::encryptedHead(h);
  std::string tail = Container::closingPageHead();
  tail += secret;
  // Starts from the old head, so bytes not set below carry over unchanged.
  std::string head(reinterpret_cast<const char*>(old.data()), kPagesStart);
  setRl(head, 0x0D, static_cast<KaUInt32>(imageAt));
  setRl(head, Container::kSummaryAt, static_cast<KaUInt32>(summaryAt));
  // Low byte first: code page 30 is stored as 0x1E, 0x00.
  head[0x13] = static_cast<char>(codePage & 0xFF);
  head[0x14] = static_cast<char>(codePage >> 8);
  std::memcpy(head.data() + Container::kEncryptedAt, secret.data(), secret.size());

  // Free pages of the old file and its end first; its head, which makes the new pages the file's, after
  // them. The old closing copy of the head is overwritten only after that.
  writes.emplace_back(pageMapAt, pageMapPage);
  for (const auto& [at, bytes] : writes)
  {
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    pStream->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  }
  auto putTail = [&] {
    pStream->seek(static_cast<KaInt64>(pagesEnd), KaDb::kSeekFromStart);
    pStream->putBytes(tail.data(), static_cast<KaUInt32>(tail.size()));
  };
  // When the closing copy lands within the old length it could overwrite the old one, which the
  // old head still needs, so it waits until the new head is out. Otherwise it goes first, so the
  // new head does not point at a copy not yet written.
  const bool tailOverOld = pagesEnd < old.size();
  if (!tailOverOld)
    putTail();
  pStream->seek(0, KaDb::kSeekFromStart);
  pStream->putBytes(head.data(), static_cast<KaUInt32>(head.size()));
  if (tailOverOld)
    putTail();
  return pNext;
}
