#ifndef KA_DB_ATTRIBUTE_TEXT_IMPL_H
#define KA_DB_ATTRIBUTE_TEXT_IMPL_H

#include "KaDbTextImpl.h"
#include "KaResBuf.h"

#include <vector>

class KaDbDwgFiler;
class KaDbEntity;
class KaGeMatrix3d;
class KaDbMText;

// What attributes and attribute definitions add to a text: the tag, the flags, the field length, the
// lock of the position, and the multiline text part of newer files. That part is kept as the groups
// of its embedded object and written back where the version can hold it.
class KaDbAttributeTextImpl : public KaDbTextImpl
{
public:
  enum Flags : KaUInt8
  {
    kInvisible = 1,
    kConstant = 2,
    kVerifiable = 4,
    kPreset = 8,
  };

  const wchar_t* auditName() const override = 0;
  void audit(KaDbAuditInfo* pAudit) override;
  // Our groups after our marker (and every group of the R12 form), then the text's.
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // After the tag: the version before it, the position lock after it.
  bool isMultiline() const { return !m_embedded.empty(); }
  bool flag(Flags bit) const { return (m_flags & bit) != 0; }
  void setFlag(Flags bit, bool on) { m_flags = static_cast<KaUInt8>(on ? (m_flags | bit) : (m_flags & ~bit)); }

  // The steps both classes share.
  static void dxfOutVersion(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler);
  static void dxfOutTagFlags(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler);
  static void dxfOutTail(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler);
  static KaResult dwgInAttribute(KaDbEntity* pEntity, KaDbDwgFiler* pFiler);
  static void dwgOutAttribute(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler);
  // The multiline part of a DWG 2018 file of that kind (2 attribute, 4 definition).
  KaResult dwgInMultiline(KaDbDwgFiler* pFiler, KaUInt8 kind);
  // The multiline part as an MTEXT of the attribute's database and properties; null for a single line.
  KaSmartPtr<KaDbMText> multilineAsMText(const KaDbEntity* pOwner) const;
  // The MTEXT becomes the multiline part, its plain text the single line; null makes a single line.
  void setMultilineFromMText(const KaDbMText* pMText);
  // The contents of the multiline part, its chunks joined.
  KaString multilineContents() const;
  // A save that keeps only the single line loses something: the multiline contents say more than it.
  bool singleLineLoses() const { return isMultiline() && multilineContents() != m_text; }
  // The text, tag, flags and multiline part of another attribute or definition (not the entity's own
  // properties).
  void copyAttributeText(const KaDbAttributeTextImpl& other);

  // The multiline part follows the text it is part of.
  void transformEmbedded(const KaGeMatrix3d& xform);

  KaString m_tag;
  KaUInt8 m_flags = 0;
  KaInt16 m_fieldLength = 0;
  bool m_lockPosition = false;
  KaUInt8 m_version = 0;
  std::vector<KaResBufPtr> m_embedded;
  // 71 and 72 under our marker in 2018 files (the kind: 1 single line); kept to be written back.
  KaInt16 m_kindGroup = 0;
  KaInt16 m_kindGroup72 = -1;
  bool m_tagRead = false;
  bool m_r12Read = false;
};

#endif
