#ifndef KA_DWG_FILE_FILER_H
#define KA_DWG_FILE_FILER_H

#include "KaDwgStream.h"

#include <cstddef>

class KaDbStub;

class KaDxfCodePage;

// The bit stream of a DWG file: values as the base stream files them, references as handles. An
// object's references go to a stream of their own (its handle stream, which follows its data in the
// file); the header section keeps them in line before 2007. Relative handle codes count from the
// object's own handle. Text is a 16-bit count and bytes in the drawing's code page; from 2007 it
// comes from the text stream.
class KaDwgFileFiler : public KaDwgStream
{
public:
  // The handle stream of an object; null: references in line.
  void setHandleStream(KaDwgStream* pHandles) { m_pHandles = pHandles; }
  void setVersion(KaDb::DwgVersion version, KaDb::MaintReleaseVer maint)
  {
    m_version = version;
    m_maint = maint;
  }
  void setOwnHandle(KaUInt64 handle) { m_ownHandle = handle; }
  // The drawing's stubs by handle, known before the read (null entries and handles past the count are
  // looked up in the drawing); the caller keeps them while the filer reads.
  void setStubs(KaDbStub* const* pStubs, std::size_t count)
  {
    m_pStubs = pStubs;
    m_nStubs = count;
  }
  // From 2007 text lives in a stream of its own at the end of the data (16-bit units); null: none,
  // every text of the data is empty.
  void setStringStream(KaDwgStream* pStrings) { m_pStrings = pStrings; }
  // Where the text of data ending at bit dataEnd begins (at its last bit when it has none): its last bit
  // says whether there is text, the 16 (or 32) bits before give the text's size in bits. Fails
  // naming the size when it reaches before dataStart.
  static KaUInt64 stringStreamStart(KaDwgStream& bits, KaUInt64 dataStart, KaUInt64 dataEnd);
  // The type of an object: 2010 on a 2-bit prefix (a byte, a byte above 0x1F0, or 16 bits), before a short.
  static int rdObjectType(KaDwgStream& bits, KaDb::DwgVersion version);
  static void wrObjectType(KaDwgStream& bits, KaDb::DwgVersion version, int type);
  // The bits wrObjectType takes for the type.
  static unsigned objectTypeBits(KaDb::DwgVersion version, int type);
  void setCodePage(KaDxfCodePage* pCodePage) { m_pCodePage = pCodePage; }
  // Text that did not decode in the code page; counted since the last call.
  std::size_t takeBadText()
  {
    const std::size_t n = m_badText;
    m_badText = 0;
    return n;
  }

  KaDb::FilerType filerType() const override;
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;
  KaDbDatabase* database() const override;
  void setController(KaDbFilerController* pController) override;
  KaDbFilerController* controller() const override { return m_pController; }
  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }

  KaString rdString() override;
  void wrString(const KaString& value) override;
  std::string narrowTextOut(std::string_view utf8) override;
  std::string narrowTextIn(std::string_view fileText) override;
  int narrowTextCodePage() const override;
  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;
  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrSoftPointerId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;

  // An object that keeps its data unread (a proxy) reads the rest of its streams through these; its
  // references come with the kind their code gives (relative codes: soft pointers).
  KaDwgStream* textStream() const override { return m_pStrings; }
  KaDwgStream* referenceStream() const override { return m_pHandles; }
  KaDbObjectId rdObjectId(KaDb::ReferenceType* pRefType = nullptr) override;
  // Straight to the controller's reference collection, as every id this filer reads.
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override;
  // The reader reads an object of a class the system lacks as a proxy standing for class number.
  void setStandsForClass(int number) { m_standsFor = number; }
  int standsForClass() const override { return m_standsFor; }
  void setWrittenType(int type) override { m_writtenType = type; }
  int writtenType() const { return m_writtenType; }

  // The handle value a reference names, relative codes resolved; 0 for none.
  static KaUInt64 resolve(KaUInt8 header, KaUInt64 value, KaUInt64 ownHandle)
  {
    switch (header >> 4)
    {
    case 6:
      return ownHandle + 1;
    case 8:
      return ownHandle - 1;
    case 0xA:
      return ownHandle + value;
    case 0xC:
      return ownHandle - value;
    default:
      return value;
    }
  }
  // Handles above this leave the drawing too few to give new objects: a file naming one is damaged.
  static constexpr KaUInt64 kMaxHandle = KaUInt64(1) << 62;

private:
  KaDbObjectId readId(KaDb::ReferenceType type);
  // The id of a handle read, told to the controller: a stub known before the read in line, any other
  // handle through idOf.
  KaDbObjectId knownId(KaUInt64 handle, KaDb::ReferenceType type);
  // The stub of a handle read, made when missing; null for none.
  [[gnu::noinline]] KaDbObjectId idOf(KaUInt64 handle, KaDb::ReferenceType type);
  void writeId(KaUInt8 code, const KaDbObjectId& id);

  KaDwgStream* m_pHandles = nullptr;
  KaDwgStream* m_pStrings = nullptr;
  KaDb::DwgVersion m_version = KaDb::kDHL_2000;
  KaDb::MaintReleaseVer m_maint = KaDb::kMRelease0;
  KaUInt64 m_ownHandle = 0;
  KaDbStub* const* m_pStubs = nullptr;
  std::size_t m_nStubs = 0;
  KaDxfCodePage* m_pCodePage = nullptr;
  KaDbDatabase* m_pDb = nullptr;
  KaDbFilerController* m_pController = nullptr;
  std::size_t m_badText = 0;
  int m_standsFor = 0;
  int m_writtenType = 0;
};

#endif
