#ifndef KA_DXF_IN_FILER_H
#define KA_DXF_IN_FILER_H

#include "KaDbDxfInputFiler.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupList.h"
#include "KaDxfGroupReader.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// The text filer objects read themselves from: it serves the groups of one object from a group
// list, or, over a stream, the groups of the stream one object at a time. Points are gathered from
// their coordinate groups (x at the code, y at code + 10, z at code + 20). Handles become ids of the
// database, made on first sight so that forward references resolve once their object is read.
class KaDxfInFiler : public KaDbDxfInputFiler
{
public:
  using KaDbDxfFiler::rdString;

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
  bool currentText(std::string_view& utf8) const override;

  // Reads the groups of one object from the reader into the builder: the current group and every
  // group up to the next group 0, through addGroup.
  static void readObject(KaDxfGroupReader& reader, KaDxfCodePage& codePage, KaDxfGroupList::Builder& builder,
                         std::vector<KaDxfGroupReader::Note>* pNotes = nullptr);
  // Adds the reader's current group to the builder, with text turned into UTF-8 and a reference
  // whose text is no handle cleared (to 0, the null handle); every change the reader or this made is
  // noted (when notes are wanted). The object's own handle (5, 105) is left for the caller to judge.
  static void addGroup(const KaDxfGroupReader& reader, KaDxfCodePage& codePage, KaDxfGroupList::Builder& builder,
                       std::string& scratch, std::vector<KaDxfGroupReader::Note>* pNotes);
  // A handle's hexadecimal text; the null handle for text that is no handle.
  static KaDbHandle parseHandle(std::string_view text);
  // Whether the text spells a handle (hexadecimal digits of at most 64 bits, blanks around them).
  static bool isHandleText(std::string_view text);

  // Changes made to values while objects read themselves from a list ("group 70 value 300 out of
  // range, read as 127"); the caller takes them after each object. Over a stream they are warned of
  // at once, named after the object being read.
  std::vector<KaString> takeChanges() { return std::move(m_changes); }

private:
  bool loadChunk();
  [[gnu::noinline]] void nextChunk();
  [[gnu::noinline]] void readOtherCoordinates();
  void noteChange(const KaString& what);
  template <class T>
  T narrow(KaInt64 value);
  KaInt64 integerOf(const KaDxfGroupList::Group& g);
  // Inline, the rare cases apart: asked by every read of a real.
  double realOf(const KaDxfGroupList::Group& g)
  {
    return g.kind == KaDxfGroupKind::kReal ? finite(g.real, g.code) : realOfOtherKind(g);
  }
  [[gnu::noinline]] double realOfOtherKind(const KaDxfGroupList::Group& g);
  // Reals of a file may be anything; an object must not see a value that breaks its arithmetic.
  double finite(double value, int code) { return std::isfinite(value) ? value : notFinite(value, code); }
  [[gnu::noinline]] double notFinite(double value, int code);
  int peekCode();
  // Inline: asked by every read of a value.
  const KaDxfGroupList::Group& current() const
  {
    if (!m_hasCurrent)
      noCurrent();
    return m_group;
  }
  [[noreturn]] static void noCurrent();

  KaDbDatabase* m_pDb;
  KaDb::DwgVersion m_version;
  KaDbFilerController* m_pController = nullptr;
  long m_refs = 1;

  const KaDxfGroupList* m_pList = nullptr;
  std::optional<KaDxfGroupList::Cursor> m_pCursor; // in place: a filer is made for every object read
  const char* m_before = nullptr; // cursor position before the current group, for pushBackItem
  bool m_hasCurrent = false;
  KaDxfGroupList::Group m_group;
  double m_y = 0.0;
  double m_z = 0.0;

  // Stream reading: the chunk of the object being read, apart (a file's reader makes a filer for every
  // object it reads from a list).
  struct Stream;
  std::unique_ptr<KaDxfGroupReader> m_pReader;
  std::unique_ptr<Stream> m_pStream;

  std::vector<KaString> m_changes;
};

#endif
