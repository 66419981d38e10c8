#ifndef KA_DWG_FILE_HEADER_H
#define KA_DWG_FILE_HEADER_H

#include "KaDb.h"
#include "KaString.h"

#include <string>
#include <vector>

// The head of a DWG file of R13, R14 or 2000: its version text, maintenance release, preview seeker,
// code page and the locators of its sections (number, file offset, size), closed by a check sum
// and the end mark. Locators: 0 header, 1 classes, 2 object map, 3 free space, 4 template, 5
// auxiliary header (2000).
class KaDwgFileHeader
{
public:
  enum Section
  {
    kHeader = 0,
    kClasses = 1,
    kObjectMap = 2,
    kFreeSpace = 3,
    kTemplate = 4,
    kAuxHeader = 5,
  };
  struct Locator
  {
    KaUInt8 number = 0;
    KaUInt32 offset = 0;
    KaUInt32 size = 0;
  };

  // The version of the first six bytes of a DWG file: R13, R14, 2000 or, for any other, kDHL_Unknown.
  static KaDb::DwgVersion versionOf(const char* pSix);
  // "AC1012", "AC1014", "AC1015"; null for versions this container does not hold.
  static const char* versionText(KaDb::DwgVersion version);

  // Reads the head from the file's first bytes. A wrong check sum fails naming the file header
  // unless recover is on, when it is added to pWarnings and reading goes on.
  void read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pWarnings);
  std::string write() const;
  std::size_t size() const { return kFixedSize + 9 * m_locators.size() + 2 + 16; }
  // The locator of a section number; null when the file has none.
  const Locator* locator(int number) const;

  KaDb::DwgVersion m_version = KaDb::kDHL_2000;
  KaUInt8 m_maintRelease = 0;
  KaUInt32 m_imageSeeker = 0;
  KaUInt16 m_codePage = 30;
  std::vector<Locator> m_locators;

private:
  static constexpr std::size_t kFixedSize = 0x19;
};

#endif
