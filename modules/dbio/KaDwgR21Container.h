#ifndef KA_DWG_R21_CONTAINER_H
#define KA_DWG_R21_CONTAINER_H

#include "KaDwgPagedContainer.h"

#include <map>
#include <string>
#include <vector>

// The paged container of DWG files of 2007 (AC1021): after the plain head of 0x80 bytes, a file
// header coded by the Reed-Solomon code in three interleaved blocks, itself compressed, giving 34
// 64-bit fields; system pages (the page map, the section map), compressed, repeated as many times as
// their correction factor says and coded in blocks of 239 + 16 bytes; data pages, compressed and
// coded in blocks of 251 + 4 bytes (their stored bytes in whole units of 8), or stored plain. Page addresses count from 0x480. Sections are
// put together by name from their pages. Every count, offset and size is checked against the file
// before it is used; damage fails with eDwgNeedsRecovery naming the part. A block the code mends is
// told in the notes; one it cannot mend is damage, read on in recover mode. The section map's name
// hashes, the data pages' check sums and CRCs, the maps' CRCs and the file header's are checked where
// given (not 0) and written; the CRCs of the file header's coded part are written as 0 and not
// checked (their form is not known).
class KaDwgR21Container : public KaDwgPagedContainer
{
public:
  static constexpr std::size_t kPagesAt = 0x480;
  static constexpr std::size_t kHeaderFields = 34;
  static constexpr std::size_t kHeaderBytes = kHeaderFields * 8;

  struct PageRef
  {
    KaUInt64 offset = 0; // in the section
    KaUInt64 size = 0;
    KaInt64 id = 0;
    KaUInt64 dataSize = 0;       // decompressed
    KaUInt64 compressedSize = 0; // as stored (before the coding)
    KaUInt64 checksum = 0;
    KaUInt64 crc = 0;
  };
  struct SectionInfo
  {
    std::string name;
    KaUInt64 size = 0;
    KaUInt64 maxPageSize = 0;
    KaUInt64 encrypted = 0;
    KaUInt64 hash = 0;
    KaUInt64 nameHash = 0; // computed from the name's bytes as stored
    KaUInt64 encoding = 0; // 1 plain, 4 coded
    std::vector<PageRef> pages;
  };
  struct PageLocation
  {
    KaUInt64 address = 0;
    KaUInt64 size = 0;
  };
  // The fields of the file header this reader uses, by their place among the 34.
  enum Field
  {
    kFileSize = 1,
    kPageMapCrcStored = 2,
    kPageMapCorrection = 3,
    kPageMapOffset = 7,
    kPageMapId = 8,
    kPageMapCompressed = 10,
    kPageMapSize = 11,
    kPageMapCrc = 16,
    kSectionCount = 20,
    kSectionMapCrc = 21,
    kSectionMapCompressed = 22,
    kSectionMapId = 24,
    kSectionMapSize = 25,
    kSectionMapCrcStored = 26,
    kSectionMapCorrection = 27,
    kHeaderCrc = 33,
  };

  static std::map<KaInt64, PageLocation> parsePageMap(const std::vector<KaUInt8>& data, KaUInt64 fileSize);
  static std::vector<SectionInfo> parseSectionMap(const std::vector<KaUInt8>& data);
  // What is wrong with a section's name hash, or empty: a hash of 0 is not given (the writers of
  // older versions of this program left it so) and is not checked.
  static KaString hashMismatch(const SectionInfo& section);

  // A section to write: its data is cut into pages of kPageSize, each compressed and coded.
  struct SectionData
  {
    std::string name;
    std::vector<KaUInt8> data;
    bool coded = true;  // data pages coded by the Reed-Solomon code, else stored plain
    bool packed = true; // compressed where shorter; else one page as it is (the preview, whose addresses count in the file)
    // Data too large to be held twice (the objects): given in order, n bytes into p each call, nextSize bytes in
    // all, while data stays empty.
    std::function<void(KaUInt8* p, std::size_t n)> next = nullptr;
    std::size_t nextSize = 0;
    std::size_t size() const { return next ? nextSize : data.size(); }
  };
  static constexpr std::size_t kPageSize = 0xF800;
  // The whole file: head, file header, data pages, the section map and the page map (each twice).
  static std::string build(KaUInt8 maintRelease, KaUInt32 imageSeeker, KaUInt16 codePage,
                           const std::vector<SectionData>& sections);
  // The same put out a page at a time, the head and file header last (over the room left for them at the start).
  static void write(const Output& out, KaUInt8 maintRelease, KaUInt32 imageSeeker, KaUInt16 codePage,
                    const std::vector<SectionData>& sections);

  void read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes) override;
  bool has(const char* name) const override { return info(name) != nullptr; }
  std::vector<KaUInt8> section(const char* name) const override;
  const SectionInfo* info(const char* name) const { return find(m_sections, name); }
  const std::map<KaInt64, PageLocation>& pageLocations() const { return m_pages; }

  KaUInt64 m_fields[kHeaderFields] = {};

private:
  // `crcStored` and `crc`: of the data as stored and as decompressed; 0 is not given and not checked.
  std::vector<KaUInt8> systemPage(KaUInt64 address, KaUInt64 compressed, KaUInt64 size, KaUInt64 correction,
                                  KaUInt64 crcStored, KaUInt64 crc, const wchar_t* what) const;
  void checkCrc(const KaString& what, KaUInt64 stored, const KaUInt8* p, std::size_t n) const;
  std::vector<KaUInt8> uncoded(const KaUInt8* p, std::size_t blocks, bool system, const KaString& what) const;

  std::map<KaInt64, PageLocation> m_pages;
  std::vector<SectionInfo> m_sections;
};

#endif
