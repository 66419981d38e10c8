#ifndef KA_DB_MODELER_GEOMETRY_IMPL_H
#define KA_DB_MODELER_GEOMETRY_IMPL_H

#include "KaBitBinaryData.h"
#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"

#include <utility>
#include <vector>

class KaDbEntity;
class KaDbModelerGeometry;

// The record REGION, 3DSOLID, BODY and the surfaces share: their modeler data, kept as read and never interpreted.
// DXF up to 2010 gives it as enciphered text lines (group 1 starts a line, 3 continues it), DXF 2013
// on in the file's ACDSDATA section (the entity then names only its revision GUID); a DWG file's data
// is kept bit for bit, with the text lines of it where it holds the text form.
class KaDbModelerGeometryImpl : public KaDbEntityImpl
{
public:
  // A line is at most this long in one group.
  static constexpr std::size_t kGroupLength = 255;
  static constexpr std::size_t kBlockLength = 4096;

  static KaDbModelerGeometryImpl* getImpl(const KaDbModelerGeometry* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  void dxfOutData(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler) const;
  KaResult dwgInData(KaDbDwgFiler* pFiler);
  void dwgOutData(KaDbDwgFiler* pFiler) const;
  using Text = std::vector<std::pair<KaInt16, KaString>>;
  // The text form of the lines, as DWG files of R13 to 2004 hold it: blocks of at most kBlockLength
  // bytes, then no wireframe; 2007 and 2010 add the revision GUID. Throws (invalid input) for a character
  // wider than a byte or a GUID that is none.
  void dwgOutTextForm(KaDbDwgFiler* pFiler, const Text& text) const;
  // The text lines of the binary form a file of 2013 or later kept (m_asm), as DXF files give them; false,
  // with why, when it does not convert faithfully.
  bool textFromAsm(Text& text, std::string& why) const;
  // The binary form of the text lines (older modeler versions brought to the newer form); false, with why,
  // when there are none or they do not convert faithfully.
  bool asmFromText(std::vector<KaUInt8>& sab, std::string& why) const;
  // The stored bytes of the lines (DXF's caret forms undone), lines ended by '\n'; throws (invalid input)
  // for a character wider than a byte.
  static std::string bytesOfText(const Text& text);
  // DXF groups for stored bytes of lines ended by '\n': 1 starts a line, 3 continues it.
  static Text textOfBytes(const std::string& bytes);
  // What follows the data: all a 2013 or later file's entity holds, its data being in the data store.
  void dwgOutAfterData(KaDbDwgFiler* pFiler) const;
  // The text lines of a DWG file's data of the text form, and from 2007 its revision GUID; false when it
  // holds no text (binary form, empty, in the data store section, or not of the form expected), the lines
  // left as they were.
  bool textFromDwgBits();

  KaInt16 m_modelerVersion = 1;
  std::vector<std::pair<KaInt16, KaString>> m_text; // groups 1 and 3 in file order
  bool m_hasGuid = false;
  KaString m_guid = L"{00000000-0000-0000-0000-000000000000}";
  bool m_dataInSection = false; // read from DXF 2013 or later, whose ACDSDATA section holds the data
  KaBitBinaryData m_dwgBits;
  KaDb::DwgVersion m_dwgVersion = KaDb::kDHL_Unknown;
  // Read from a DWG file of 2013 or later: the data lives in its data store section, kept by the file
  // module (as ACDSDATA for DXF 2013 and later).
  bool m_dataInDataStore = false;
  // The binary form a file of 2013 or later kept in its data store or ACDSDATA section, given by the file
  // module after the load.
  std::vector<KaUInt8> m_asm;
};

#endif
