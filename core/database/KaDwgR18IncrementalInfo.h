#ifndef KA_DWG_R18_INCREMENTAL_INFO_H
#define KA_DWG_R18_INCREMENTAL_INFO_H

#include "GapsTree.h"
#include "KaString.h"

#include <map>
#include <vector>

// What the file module keeps of a drawing file that can be saved back into itself (version 33): the
// file header, the page map, the free pages and the sections. The module fills it when it reads the
// file; the database holds it and destroys it with itself. Not copyable: the gap tree refers to the
// page map of its own record.
class KA_EXPORT KaDwgR18IncrementalInfo
{
public:
  // The fields of the file header that locate the page map, the section map and the gaps.
  struct FileHeader
  {
    KaInt32 rootTreeNodeGap = 0;
    KaInt32 lowermostLeftTreeNodeGap = 0;
    KaInt32 lowermostRightTreeNodeGap = 0;
    KaInt32 lastSectionPageId = 0;
    KaUInt64 lastSectionPageEndAddress = 0;
    KaUInt64 secondHeaderAddress = 0;
    KaUInt32 gapsAmount = 0;
    KaUInt32 sectionPagesAmount = 0;
    KaInt32 sectionPageMapId = 0;
    KaUInt64 sectionPageMapAddress = 0;
    KaInt32 sectionMapId = 0;
    KaUInt32 sectionPageArraySize = 0;
    KaUInt32 gapArraySize = 0;
    KaUInt32 crc = 0;
  };
  // One section of the file and the pages that hold its data, in order.
  struct Section
  {
    KaInt32 sectionId = 0;
    KaUInt64 dataSize = 0;
    KaUInt32 maxPageSize = 0;
    KaInt32 compressed = 0;
    KaInt32 encrypted = 0;
    std::vector<KaInt32> pageIds;
  };

  KaDwgR18IncrementalInfo() = default;
  KaDwgR18IncrementalInfo(const KaDwgR18IncrementalInfo&) = delete;
  KaDwgR18IncrementalInfo& operator=(const KaDwgR18IncrementalInfo&) = delete;
  ~KaDwgR18IncrementalInfo();

  // Appends the entry to the page map and indexes its page id; gives its position. A null entry or a
  // page id the map already has fails with eInvalidInput and changes nothing.
  KaUInt32 appendPage(const KaSharedPtr<IncSaveNamespace::PagesMapEntry>& pEntry);
  // The entry at the position or of the page id; null when there is none.
  IncSaveNamespace::PagesMapEntry* pageAt(KaUInt32 position) const;
  IncSaveNamespace::PagesMapEntry* findPage(KaInt32 pageId) const;

  // A class was added to the drawing's class list since the file was read.
  void setClassesChanged() { classesChanged = true; }
  // Bytes of the file that permanently erased objects no longer need.
  void addFreedBytes(KaUInt64 nBytes) { freedBytes += nBytes; }

  FileHeader fileHeader;
  IncSaveNamespace::PagesMapList pagesMap;
  std::map<KaInt32, KaUInt32> pageIdToPosition;
  IncSaveNamespace::GapsTree gapsTree{&pagesMap};
  std::map<KaString, Section> sections;
  bool classesChanged = false;
  KaUInt64 freedBytes = 0;
};

#endif
