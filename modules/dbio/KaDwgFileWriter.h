#ifndef KA_DWG_FILE_WRITER_H
#define KA_DWG_FILE_WRITER_H

#include "KaBitBinaryData.h"
#include "KaDb.h"
#include "KaDwgPagedContainer.h"
#include "KaDwgRecordStore.h"
#include "KaDxfCodePage.h"
#include "KaString.h"

#include <string>
#include <unordered_map>
#include <vector>

class KaDbDatabase;
class KaDbFilerController;
class KaDbObject;
class KaRxClass;
class KaDwgStream;
class KaStreamBuf;

// Writes a database as a DWG file of R13, R14 or 2000 (2004, 2010, 2013 and 2018: the same sections in
// pages, see KaDwgR18Container; from 2010 objects with their text and references in streams of their
// own): file header and locators, the header
// section through the program's drawing-header filer, the class section, every object the version
// can hold (built objects through their own DWG filing, objects carried from a DWG file of the same
// version as they were read), the object map, the free-space and template records, the second
// header, the auxiliary header (2000) and an empty preview. What it cannot hold is left out and
// named in the drawing's log, one line each.
class KaDbStub;

class KaDbDwgRawObject;

class KaDwgFileWriter
{
public:
  KaDwgFileWriter(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::DwgVersion version, KaDbFilerController* pController);
  ~KaDwgFileWriter();

  void write();
  std::size_t writtenCount() const { return m_written; }
  std::size_t leftOutCount() const { return m_leftOut; }

private:
  // An object's record (size, data, check sum), in m_store. Its length is read from its head (see sizeOf): a
  // drawing has hundreds of thousands.
  struct Record
  {
    KaUInt64 handle;
    const char* p;
  };
  std::size_t sizeOf(const Record& r) const;
  // m_record, the object's just encoded, put in the store.
  Record kept(KaUInt64 handle);
  // The object map of the records in their order, the first at offset at; at ends past the last.
  std::string objectMap(KaInt64& at) const;
  // The paged file of 2004: the same sections, each cut into compressed pages.
  // The preview of a drawing read from DWG, placed at file address `at` (else one of no pictures).
  std::string preview(KaUInt64 at);
  // The auxiliary header (2000 on): its mark, the version and release, one save.
  std::string auxHeader() const;
  void writePaged(const std::string& header, const std::string& classes);
  // The stream as the paged containers put a file to it.
  KaDwgPagedContainer::Output streamOutput();
  std::string framed(int startMark, int endMark, const KaBinaryData& data) const;
  std::string headerSection();
  std::string classesSection();
  void writeXData(KaDbObject* pObject, const std::string& name, KaUInt64 handle, KaDwgStream& head);
  // Each appends the object's record to `record` and answers true, or leaves it and answers false.
  bool encodeBuilt(KaDbObject* pObject, KaUInt64 handle, std::string& record);
  // Why an object that keeps a file's form cannot be written to this file; empty when it can.
  KaString keptFormRefused(KaDbStub* pStub) const;
  bool encodeCarried(KaDbObject* pObject, KaUInt64 handle, std::string& record);
  // A carried entity's data placed as its owner now holds it (copies keep the space and links of their source).
  const KaBitBinaryData& placedBits(const KaDbDwgRawObject* pRaw, KaBitBinaryData& placed);
  bool encode(KaDbStub* pStub, std::string& record);
  // The encoding's rooms past the size of common records given back.
  void giveBackLargeRooms();
  // Objects whose filing failed while the file was written stand as erased from then on; what was written
  // before them naming them (reactors, entity lists and links, dictionary entries) is written again without.
  void dropReferencesToFailed(const std::vector<KaDbStub*>& stubs, std::vector<KaDbStub*> failed,
                              std::vector<KaDbStub*>& erased);
  int typeOf(KaDbObject* pObject, const std::string& name, KaUInt64 handle);
  // The class's number in the drawing's class list, which it joins where it is not there yet.
  int listedClass(KaRxClass* pClass);
  static constexpr int kPlaceHolderType = 80;
  static constexpr int kLayoutType = 82;
  // Proxies go as their own record (498, 499) or as the class they stand for, which the list must hold.
  static bool isProxyClass(const KaRxClass* pClass);
  // What the class names tell of a class, told once per class (its names compared for each object
  // were a twentieth of a save), and the name its objects go by in messages.
  struct ClassTraits
  {
    bool keepsFileForm = false;
    bool proxy = false;
    std::string name;
  };
  const ClassTraits& traitsOf(const KaRxClass* pClass) const;
  int proxyType(int type, const std::string& name, KaUInt64 handle);
  // Size, (from 2010) size of the references, bits, check sum; dataBits: where the references begin.
  // The record of the bits a stream wrote into data; the stream is closed.
  void objectRecord(KaDwgStream& stream, const KaBinaryData& data, KaUInt64 dataBits, std::string& out) const;
  // A section's data from 2007: its size in bits, data, text, references.
  static KaBinaryData splitData(const KaBitBinaryData& main, const KaBitBinaryData& text, const KaBitBinaryData& handles);
  void leaveOut(const std::string& dxfName, KaUInt64 handle, const KaString& why);
  void warn(const KaString& text);

  KaDbDatabase* m_pDb;
  KaStreamBuf* m_pStream;
  KaDb::DwgVersion m_version;
  KaDbFilerController* m_pController;
  KaDxfCodePage m_codePage;
  std::vector<Record> m_records;
  KaDwgRecordStore m_store;
  // One record as it is encoded, before the store takes it.
  std::string m_record;
  // The streams' rooms of an object's encoding, kept from one object to the next (four rooms an object
  // taken from the heap and given back were a tenth of a save).
  KaBinaryData m_headData, m_fieldData, m_textData, m_handleData, m_allData;
  mutable std::unordered_map<const KaRxClass*, ClassTraits> m_classTraits;
  // Up to 2000: each listed entity's neighbours by owner, made once per owner that holds carried entities.
  std::unordered_map<KaDbStub*, std::unordered_map<KaDbStub*, std::pair<KaUInt64, KaUInt64>>> m_carriedLinks;
  std::size_t m_written = 0;
  std::size_t m_leftOut = 0;
};

#endif
