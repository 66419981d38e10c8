#ifndef KA_DWG_R18_INCREMENTAL_WRITER_H
#define KA_DWG_R18_INCREMENTAL_WRITER_H

#include "KaDwgR18Container.h"
#include "KaDwgR18IncrementalInfo.h"

#include <functional>
#include <vector>

class KaStreamBuf;

// Saves a drawing back into the DWG 2018 file it was read from. Sections whose data is unchanged keep
// their pages; every other page is written anew, into a free page of the old file that is large enough
// (found through the gap tree) or after the file's end; the new section map and page map too. Pages the
// old file still uses are not touched until the new maps and file header point at the new pages, so a
// save that fails before the head is written leaves the old file as it was. Pages no longer used and the
// old maps become free pages of the new page map; so does the old file's closing copy of its head when
// pages go past the file's end, else the new copy takes its place (written after the head), and saves
// that find room in free pages do not grow the file.
class KaDwgR18IncrementalWriter
{
public:
  // The preview's data placed at the given file address (its pictures' addresses count in the file).
  using PreviewAt = std::function<std::vector<KaUInt8>(KaUInt64 address)>;

  // What a save back into the file needs of it: its head, its page map with the free pages in a gap
  // tree, and its sections. The container has read the same bytes.
  static KaSharedPtr<KaDwgR18IncrementalInfo> describe(const KaUInt8* p, std::size_t n, const KaDwgR18Container& container);

  // Writes the sections into the stream's file; the section named "AcDb:Preview", when given, is made
  // again through previewAt where its page moves. Gives the record of the file as now written. A file
  // that is not a readable DWG 2018 file fails before anything is written.
  static KaSharedPtr<KaDwgR18IncrementalInfo> write(KaStreamBuf* pStream, std::vector<KaDwgR18Container::SectionData>& sections,
                                                     const PreviewAt& previewAt, KaUInt16 codePage);
};

#endif
