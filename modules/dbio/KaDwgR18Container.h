#ifndef KA_DWG_R18_CONTAINER_H
#define KA_DWG_R18_CONTAINER_H

#include "KaDwgPagedContainer.h"
#include "KaDwgR18IncrementalInfo.h"

#include <map>
#include <string>
#include <vector>

// The paged container of DWG files of 2004 (AC1018): a file header whose second part is encrypted
// and checked by a CRC-32; system pages (the page map, the section map) and data pages (each with an
// encrypted head and check sums), compressed; the sections by name ("AcDb:Header", "AcDb:Classes",
// "AcDb:Handles", "AcDb:AcDbObjects", ...) put together from their pages. Every count, offset and
// size is checked against the file before it is used. Damage fails with eDwgNeedsRecovery naming
// the part; with recover on, a check sum that does not match is added to the notes instead.
class KaDwgR18Container : public KaDwgPagedContainer
{
public:
  struct PageRef
  {
    KaUInt32 number = 0;
    KaUInt32 dataSize = 0;
    KaUInt64 start = 0;
  };
  struct SectionInfo
  {
    std::string name;
    KaUInt64 size = 0;
    KaUInt32 maxPageSize = 0;
    KaUInt32 compressed = 0; // 1 no, 2 yes
    KaUInt32 id = 0;
    KaUInt32 encrypted = 0;
    std::vector<PageRef> pages;
  };
  struct PageLocation
  {
    KaUInt64 address = 0;
    KaUInt32 size = 0;
  };

  static constexpr KaUInt32 kPageMapType = 0x41630E3B;
  static constexpr KaUInt32 kSectionMapType = 0x4163003B;
  static constexpr KaUInt32 kDataPageType = 0x4163043B;
  static constexpr std::size_t kEncryptedAt = 0x80;
  // The section whose data's file address the head names at kSummaryAt (readers find it there).
  static constexpr const char* kSummaryName = "AcDb:SummaryInfo";
  static constexpr std::size_t kSummaryAt = 0x20;
  static constexpr std::size_t kEncryptedSize = 0x6C;

  // The encrypted part of the file header is XORed with a generated sequence: the same call
  // encrypts and decrypts.
  static void crypt(KaUInt8* p, std::size_t n);
  // The page map's entries: page number to file address (from 0x100 on) and size; gaps skipped.
  static std::map<KaUInt32, PageLocation> parsePageMap(const std::vector<KaUInt8>& data);
  static std::vector<SectionInfo> parseSectionMap(const std::vector<KaUInt8>& data);

  // A section to write: its data is cut into pages of kPageSize, each compressed.
  struct SectionData
  {
    std::string name;
    std::vector<KaUInt8> data;
    // One page stored as it is: the preview (whose addresses count in the file) and the small information
    // sections, as files have them.
    bool plain = false;
    // Data too large to be held twice (the objects): given in order, n bytes into p each call, nextSize bytes in
    // all, while data stays empty.
    std::function<void(KaUInt8* p, std::size_t n)> next = nullptr;
    std::size_t nextSize = 0;
    std::size_t size() const { return next ? nextSize : data.size(); }
    // The size its data is cut into pages of: a plain section's one page, padded to 0x80, else kPageSize.
    std::size_t maxPage() const;
  };
  static constexpr KaUInt32 kPageSize = 0x7400;
  // The size of a plain section's one page, for its data of that size.
  static std::size_t plainPage(std::size_t size);
  // The whole file: head (version text, maintenance release, preview seeker, code page, the
  // encrypted part with its CRC), the sections' data pages, the section map and the page map.
  static std::string build(const char* pVersion, KaUInt8 maintRelease, KaUInt32 imageSeeker, KaUInt16 codePage,
                           const std::vector<SectionData>& sections);
  // The same put out a page at a time, the head last (over the room left for it at the start). With a spread,
  // the pages of a section are compressed side by side, a group at a time; the file is the same.
  static void write(const Output& out, const char* pVersion, KaUInt8 maintRelease, KaUInt32 imageSeeker,
                    KaUInt16 codePage, const std::vector<SectionData>& sections, const Spread& spread = {});
  // A system page (type, sizes, compression, check sum, data), padded.
  static std::string systemPageBytes(KaUInt32 type, const std::string& data);
  // A data page of already compressed data at its file address, whose head is masked by that address; padded.
  static std::string dataPageBytes(KaUInt32 sectionId, KaUInt64 start, const std::string& packed, KaUInt64 address);
  // A data page's data as stored, added to the end of out: a plain section's as it is, filled up to its maxPage,
  // another's filled up to kPageSize and compressed.
  static void appendPackedPage(std::string& out, const KaUInt8* p, std::size_t n, bool plain);
  // The section map's head for that many sections; each section's record follows, then its pages' records.
  static std::string sectionMapHead(KaUInt32 nSections);
  static void putSectionRecord(std::string& map, KaUInt64 size, KaUInt32 nPages, KaUInt32 maxPage, KaUInt32 compression,
                               KaUInt32 id, KaUInt32 encrypted, const std::string& name);
  static void putPageRecord(std::string& pages, KaUInt32 id, KaUInt32 storedSize, KaUInt64 start);
  // The head's encrypted part from its fields, encrypted; h.crc is set to its CRC.
  static std::string encryptedHead(KaDwgR18IncrementalInfo::FileHeader& h);
  // The page head of no data before the closing copy of the encrypted part.
  static std::string closingPageHead();

  void read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes) override;
  bool has(const char* name) const override { return info(name) != nullptr; }
  std::vector<KaUInt8> section(const char* name) const override;
  void sectionInto(const char* name, const std::function<KaUInt8*(std::size_t)>& room) const override;
  const SectionInfo* info(const char* name) const { return find(m_sections, name); }
  const std::vector<SectionInfo>& sections() const { return m_sections; }
  // The data of the system page of that type at the address, checked as the maps are.
  std::vector<KaUInt8> systemPage(KaUInt64 address, KaUInt32 type, const wchar_t* what) const;

private:
  // Closes the data page whose 32 bytes of head start out at `at`, its packed data all that follows:
  // the head's fields and sums, masked by the page's file address, and the padding.
  static void closeDataPage(std::string& out, std::size_t at, KaUInt32 sectionId, KaUInt64 start, KaUInt64 address);
  // The same with the check sum of the packed data known.
  static void closeDataPage(std::string& out, std::size_t at, KaUInt32 sectionId, KaUInt64 start, KaUInt64 address,
                            KaUInt32 dataSum);
  // Pages of a section compressed side by side at a time: about 0.95 MB of its data held.
  static constexpr std::size_t kSpreadGroup = 32;
  struct PageOutcome;
  // One data page into its room (room bytes at pRoom); fresh: no page before wrote into that room, so the page
  // may decode there in place. What it found goes to outcome. clearRest: the room past what the page gives is
  // cleared.
  void readPage(const SectionInfo& info, const PageRef& page, const KaString& where, KaUInt8* pRoom, std::size_t room,
                bool fresh, bool clearRest, std::vector<KaUInt8>& plain, PageOutcome& outcome) const;
  // What a page found, told as its reading would have: damage fails unless recovering, a page left out too.
  void tell(const PageOutcome& outcome) const;

  std::map<KaUInt32, PageLocation> m_pages;
  std::vector<SectionInfo> m_sections;
};

#endif
