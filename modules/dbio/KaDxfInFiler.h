#ifndef KA_DXF_IN_FILER_H
#define KA_DXF_IN_FILER_H

#include "KaDbDxfFiler.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupList.h"

#include <memory>

class KaDxfGroupReader;

// The text filer objects read themselves from: it serves the groups of one object from a group
// list, or, over a stream, the groups of the stream one object at a time. Points are gathered from
// their coordinate groups (x at the code, y at code + 10, z at code + 20). Handles become ids of the
// database, made on first sight so that forward references resolve once their object is read.
class KaDxfInFiler : public KaDbDxfFiler
{
public:
  using KaDbDxfFiler::rdString;
  using KaDbDxfFiler::wrBinaryChunk;

  KaDxfInFiler(KaDbDatabase* pDb, KaDb::DwgVersion version);
  ~KaDxfInFiler() override;

  // Reads from a list that the caller keeps alive.
  void setList(const KaDxfGroupList* pList);
  // Reads from a stream positioned at a group; the code page follows $DWGCODEPAGE and $ACADVER as they pass.
  void setReader(std::unique_ptr<KaDxfGroupReader> pReader);
  void setVersion(KaDb::DwgVersion version) { m_version = version; }
  void setController(KaDbFilerController* pController) override { m_pController = pController; }
  KaDbFilerController* controller() const override { return m_pController; }

  void addRef() override;
  void release() override;
  long numRefs() const override;

  KaDb::FilerType filerType() const override { return KaDb::kFileFiler; }
  KaDbDatabase* database() const override { return m_pDb; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint = nullptr) const override;
  KaResult filerStatus() const override { return eOk; }
  void resetFilerStatus() override {}

  bool atEOF() override;
  bool atEndOfObject() override;
  bool atExtendedData() override;
  bool atSubclassData(const KaString& className) override;
  bool atEmbeddedObjectStart() override;
  int nextItem() override;
  void pushBackItem() override;

  void rdString(KaString& value) override;
  bool rdBool() override;
  KaInt8 rdInt8() override;
  KaInt16 rdInt16() override;
  KaInt32 rdInt32() override;
  KaInt64 rdInt64() override;
  KaUInt8 rdUInt8() override;
  KaUInt16 rdUInt16() override;
  KaUInt32 rdUInt32() override;
  KaUInt64 rdUInt64() override;
  KaDbHandle rdHandle() override;
  KaDbObjectId rdObjectId() override;
  double rdAngle() override;
  double rdDouble() override;
  void rdPoint2d(KaGePoint2d& value) override;
  void rdPoint3d(KaGePoint3d& value) override;
  void rdVector2d(KaGeVector2d& value) override;
  void rdVector3d(KaGeVector3d& value) override;
  void rdScale3d(KaGeScale3d& value) override;
  void rdBinaryChunk(KaBinaryData& value) override;

  void wrName(int, const KaString&) override { readOnly(); }
  void wrString(int, const KaString&) override { readOnly(); }
  void wrBool(int, bool) override { readOnly(); }
  void wrInt8(int, KaInt8) override { readOnly(); }
  void wrUInt8(int, KaUInt8) override { readOnly(); }
  void wrInt16(int, KaInt16) override { readOnly(); }
  void wrUInt16(int, KaUInt16) override { readOnly(); }
  void wrInt32(int, KaInt32) override { readOnly(); }
  void wrUInt32(int, KaUInt32) override { readOnly(); }
  void wrInt64(int, KaInt64) override { readOnly(); }
  void wrUInt64(int, KaUInt64) override { readOnly(); }
  void wrHandle(int, const KaDbHandle&) override { readOnly(); }
  void wrObjectId(int, const KaDbObjectId&) override { readOnly(); }
  void wrAngle(int, double, int) override { readOnly(); }
  void wrDouble(int, double, int) override { readOnly(); }
  void wrPoint2d(int, const KaGePoint2d&, int) override { readOnly(); }
  void wrPoint3d(int, const KaGePoint3d&, int) override { readOnly(); }
  void wrVector2d(int, const KaGeVector2d&, int) override { readOnly(); }
  void wrVector3d(int, const KaGeVector3d&, int) override { readOnly(); }
  void wrScale3d(int, const KaGeScale3d&, int) override { readOnly(); }
  void wrBinaryChunk(int, const KaUInt8*, KaUInt32) override { readOnly(); }

  // Reads the groups of one object from the reader into the builder: the current group and every
  // group up to the next group 0, with text turned into UTF-8.
  static void readObject(KaDxfGroupReader& reader, KaDxfCodePage& codePage, KaDxfGroupList::Builder& builder);
  // A handle's hexadecimal text; the null handle for text that is no handle.
  static KaDbHandle parseHandle(std::string_view text);

private:
  [[noreturn]] static void readOnly();
  bool loadChunk();
  int peekCode();
  const KaDxfGroupList::Group& current() const;

  KaDbDatabase* m_pDb;
  KaDb::DwgVersion m_version;
  KaDbFilerController* m_pController = nullptr;
  long m_refs = 1;

  const KaDxfGroupList* m_pList = nullptr;
  std::unique_ptr<KaDxfGroupList::Cursor> m_pCursor;
  const char* m_before = nullptr; // cursor position before the current group, for pushBackItem
  bool m_hasCurrent = false;
  KaDxfGroupList::Group m_group;
  double m_y = 0.0;
  double m_z = 0.0;

  // Stream reading: the chunk of the object being read.
  std::unique_ptr<KaDxfGroupReader> m_pReader;
  KaDxfCodePage m_codePage;
  KaDxfGroupList::Builder m_builder;
  KaDxfGroupList m_chunk;
  bool m_streamDone = false;
};

#endif
