/*
 * Reads, writes, audits and copies what attributes and attribute definitions add to a text. The
 * multiline part lives in m_embedded as a list of DXF groups, and an empty list means a single
 * line. DXF passes these groups through as they are, while a 2018 DWG file goes through a
 * temporary MTEXT, built by multilineAsMText and taken apart by setMultilineFromMText. DWG filers
 * that are not file filers carry the groups whole. m_text holds the single line beside them, and
 * versions that cannot hold the groups get only that line.
 */
#include "KaDbAttributeTextImpl.h"

#include "KaDbAttributeDefinition.h"
#include "KaDbText.h"
#include "KaDbMText.h"
#include "KaDbMTextImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbEntityFilingSteps.h"
#include "KaResBufFiling.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cast is unchecked, so the entity must be an attribute or an attribute definition.
KaDbAttributeTextImpl* attrImpl(const KaDbEntity* pEntity)
{
  return static_cast<KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(pEntity));
}

// Losses are reported only when a file is written; other filers stay quiet.
bool isFileFiler(KaDbDxfFiler* pFiler)
{
  return pFiler->filerType() == KaDb::kFileFiler;
}
} // namespace

// Returns whether the group was taken. Some codes change meaning with their place or version,
// which m_tagRead and m_r12Read settle, so both must be reset before each reading.
bool KaDbAttributeTextImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 2:
    m_tag = pFiler->rdString();
    m_tagRead = true;
    return true;
  case 70:
    m_flags = static_cast<KaUInt8>(pFiler->rdInt16());
    return true;
  case 73:
    m_fieldLength = pFiler->rdInt16();
    return true;
  case 74:
    m_vAlign = pFiler->rdInt16();
    return true;
  case 280:
    // 280 can come twice. In the order 280 = 0, 2 = "NAME", 280 = 1 the version becomes 0 and the
    // position is locked.
    if (m_tagRead)
      m_lockPosition = pFiler->rdInt8() != 0;
    else
      m_version = static_cast<KaUInt8>(pFiler->rdInt8());
    return true;
  case 71:
  case 72:
    // In the R12 form these are the text's own 71 and 72, so they fall through to the text's
    // reading below.
    if (m_r12Read)
      break;
    // Newer writers give the kind here, not the text's generation or alignment.
    (groupCode == 71 ? m_kindGroup : m_kindGroup72) = pFiler->rdInt16();
    return true;
  case 101:
  {
    // The multiline part: every group up to the object's end (or its extended data) is its own.
    pFiler->rdString();
    m_embedded.clear();
    // These groups reuse codes such as 10, 40 and 71, so the normal reading would put them over
    // the text's own values.
    while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
      m_embedded.push_back(pFiler->nextRb());
    return true;
  }
  default:
    break;
  }
  // Writers that keep the text's groups after our marker (and the R12 form) give them here.
  return KaDbTextImpl::dxfReadOwn(pFiler, groupCode) || dxfReadDescribed(pFiler, groupCode);
}

// Must go out before the tag: the reader takes 280 as the version only until it has seen group 2.
void KaDbAttributeTextImpl::dxfOutVersion(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  pFiler->wrInt8(280, static_cast<KaInt8>(attrImpl(pEntity)->m_version));
}

void KaDbAttributeTextImpl::dxfOutTagFlags(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  const KaDbAttributeTextImpl* p = attrImpl(pEntity);
  pFiler->wrString(2, p->m_tag);
  pFiler->wrInt16(70, static_cast<KaInt16>(p->m_flags));
  // Zero is the member's initial value, so it is left out unless the filer asks for defaults.
  if (p->m_fieldLength != 0 || pFiler->includesDefaultValues())
    pFiler->wrInt16(73, p->m_fieldLength);
}

// Vertical mode, the position lock (2007 on) and the multiline part (2007 on; older versions keep the
// single-line text, named).
void KaDbAttributeTextImpl::dxfOutTail(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  const KaDbAttributeTextImpl* p = attrImpl(pEntity);
  if (p->m_vAlign != 0 || pFiler->includesDefaultValues())
    pFiler->wrInt16(74, p->m_vAlign);
  const int version = pFiler->dwgVersion();
  // Read back as the lock only if dxfOutTagFlags has already written the tag.
  if (version >= KaDb::kDHL_2007)
    pFiler->wrInt8(280, p->m_lockPosition ? 1 : 0);
  else if (p->m_lockPosition && isFileFiler(pFiler))
    kaEntityWarn(pEntity, p->auditName(), KaString(L"position lock left out, this version cannot hold it"));
  if (version >= KaDb::kDHL_2018 && p->m_kindGroup != 0)
    pFiler->wrInt16(71, p->m_kindGroup);
  // The two unset values differ: 0 stands for no 71 and -1 for no 72, so a 72 that was read as 0
  // is still written.
  if (version >= KaDb::kDHL_2018 && p->m_kindGroup72 >= 0)
    pFiler->wrInt16(72, p->m_kindGroup72);
  if (!p->isMultiline())
    return;
  if (version >= KaDb::kDHL_2007)
  {
    // The reader takes what follows the start as multiline text, so no other group of this object
    // may come after it.
    pFiler->wrEmbeddedObjectStart();
    for (const KaResBufPtr& pRb : p->m_embedded)
      pFiler->writeRb(pRb.get());
  }
  else if (isFileFiler(pFiler) && p->singleLineLoses())
    kaEntityWarn(pEntity, p->auditName(),
                 KaString(L"multiline text written as its single line, its formatting and line breaks lost"));
}

namespace
{
// The kinds a DWG 2018 attribute names: its single line alone, or a multiline part after it.
constexpr KaUInt8 kSingleLine = 1;
constexpr KaUInt8 kMultilineAttribute = 2;
constexpr KaUInt8 kMultilineDefinition = 4;
// More groups than this in a copy's multiline part come only from a broken stream.
constexpr KaInt32 kMaxEmbeddedGroups = 0xFFFFF;
} // namespace

// The multiline part of a DWG 2018 file: the body of an MTEXT, then the size of annotative data, which
// the part reads only when empty. Its text style is the attribute's.
KaResult KaDbAttributeTextImpl::dwgInMultiline(KaDbDwgFiler* pFiler, KaUInt8 kind)
{
  KaSmartPtr<KaDbMText> pMText = KaDbMText::createObject();
  if (const KaResult res = KaDbMTextImpl::dwgInBodyOf(pMText.get(), pFiler); res != eOk)
    return res;
  // The annotative bytes are not skipped, so a size other than 0 ends the reading; going on would
  // take them for the tag and the fields after it.
  if (const KaInt16 annotative = pFiler->rdInt16(); annotative != 0)
    throw KaError(eNotImplementedYet, KaString().format(L"annotative data (%d bytes) of a DWG multiline attribute",
                                                        static_cast<int>(annotative)));
  // Without an id, setMultilineFromMText opens no style record and adds group 7 only if the MTEXT
  // holds a style name.
  KaDbMTextImpl::getImpl(pMText.get())->m_styleId = KaDbObjectId();
  // The single line read before stays as the file gave it.
  const KaString single = m_text.toString();
  setMultilineFromMText(pMText.get());
  // setMultilineFromMText has just put the flattened contents here.
  m_text = single;
  // Lets a later 2018 DXF save give the same kind in group 71.
  m_kindGroup = kind;
  return eOk;
}

// Reads in the order dwgOutAttribute writes, under the same version tests. The DWG stream has no
// group codes to find the place again, so the two must change together. A bad count comes back as
// an error, an unknown kind is thrown.
KaResult KaDbAttributeTextImpl::dwgInAttribute(KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  KaDbAttributeTextImpl* p = attrImpl(pEntity);
  const int version = pFiler->dwgVersion();
  const bool file = pFiler->filerType() == KaDb::kFileFiler;
  if (version >= KaDb::kDHL_2010)
    p->m_version = pFiler->rdUInt8();
  if (version >= KaDb::kDHL_2018)
  {
    const KaUInt8 kind = pFiler->rdUInt8();
    // Only files hold an MTEXT body here. Copies are written with kind 1 and bring their groups at
    // the end, so another kind in a copy is refused.
    if (file && (kind == kMultilineAttribute || kind == kMultilineDefinition))
    {
      if (const KaResult res = p->dwgInMultiline(pFiler, kind); res != eOk)
        return res;
    }
    else if (kind != kSingleLine)
      throw KaError(eInvalidInput, KaString().format(L"attribute kind %d", static_cast<int>(kind)));
  }
  p->m_tag = pFiler->rdString();
  p->m_fieldLength = pFiler->rdInt16();
  p->m_flags = pFiler->rdUInt8();
  if (version >= KaDb::kDHL_2007)
    p->m_lockPosition = pFiler->rdBool();
  if (file)
    return eOk;
  // Copies carry the multiline part whole, in every version.
  p->m_kindGroup = pFiler->rdInt16();
  p->m_kindGroup72 = pFiler->rdInt16();
  const KaInt32 count = pFiler->rdInt32();
  // Checked before the loop, so that a damaged count does not set its length.
  if (count < 0 || count > kMaxEmbeddedGroups)
    return eInvalidInput;
  p->m_embedded.clear();
  for (KaInt32 i = 0; i < count; ++i)
    p->m_embedded.push_back(readResBuf(pFiler));
  return eOk;
}

void KaDbAttributeTextImpl::dwgOutAttribute(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  const KaDbAttributeTextImpl* p = attrImpl(pEntity);
  const int version = pFiler->dwgVersion();
  const bool file = pFiler->filerType() == KaDb::kFileFiler;
  if (version >= KaDb::kDHL_2010)
    pFiler->wrUInt8(p->m_version);
  // 2018 files take the multiline part as the reader takes it: the kind, an MTEXT body, no annotative data.
  if (version >= KaDb::kDHL_2018)
  {
    if (file && p->isMultiline())
    {
      // The entity's class decides, not the kind read earlier: 4 for a definition, 2 for an
      // attribute.
      pFiler->wrUInt8(KaDbAttributeDefinition::cast(pEntity) ? kMultilineDefinition : kMultilineAttribute);
      // No owner is given, so the temporary MTEXT takes over no entity properties; only its body
      // is written.
      KaSmartPtr<KaDbMText> pMText = p->multilineAsMText(nullptr);
      KaDbMTextImpl::getImpl(pMText.get())->m_styleId = p->m_styleId;
      KaDbMTextImpl::dwgOutBodyOf(pMText.get(), pFiler);
      pFiler->wrInt16(0);
    }
    else
      pFiler->wrUInt8(kSingleLine);
  }
  else if (p->singleLineLoses() && file)
    kaEntityWarn(pEntity, p->auditName(),
                 KaString(L"multiline text written as its single line, its formatting and line breaks lost"));
  pFiler->wrString(p->m_tag);
  pFiler->wrInt16(p->m_fieldLength);
  pFiler->wrUInt8(p->m_flags);
  if (version >= KaDb::kDHL_2007)
    pFiler->wrBool(p->m_lockPosition);
  if (file)
    return;
  pFiler->wrInt16(p->m_kindGroup);
  pFiler->wrInt16(p->m_kindGroup72);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_embedded.size()));
  for (const KaResBufPtr& pRb : p->m_embedded)
    writeResBuf(pFiler, pRb.get());
}

// Points (10), directions (11, 210) and lengths (40 to 46) of the embedded text.
void KaDbAttributeTextImpl::transformEmbedded(const KaGeMatrix3d& xform)
{
  // The cube root of the volume factor gives one scale for all lengths. Scaling by 2 gives a
  // determinant of 8 and a scale of 2; a stretch by 2 along one axis gives about 1.26. The
  // absolute value keeps lengths positive under a mirror.
  const double scale = std::cbrt(std::fabs(xform.det()));
  for (const KaResBufPtr& pRb : m_embedded)
  {
    // Group 44, the line spacing factor, is a ratio and must not grow with the text, so the
    // lengths below leave it out.
    const int code = pRb->restype();
    if (code == 10)
    {
      KaGePoint3d point = pRb->getPoint3d();
      pRb->setPoint3d(point.transformBy(xform));
    }
    else if (code == 11 || code == 210)
    {
      KaGeVector3d v = pRb->getVector3d();
      v.transformBy(xform);
      // A direction flattened to nothing has no unit vector, so the old one stays.
      if (!v.isZeroLength())
        pRb->setVector3d(v.normal());
    }
    else if (code >= 40 && code <= 46 && code != 44 && code != 45)
      pRb->setDouble(pRb->getDouble() * scale);
  }
}

// Each finding is reported whether or not repairs are on; the member changes only when fixErrors
// says so.
void KaDbAttributeTextImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbTextImpl::audit(pAudit);
  const wchar_t* name = auditName();
  if (m_tag.isEmpty())
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString(L"tag \"\""), KaString(L"empty"), KaString(L"set to \"TAG\""));
    if (pAudit->fixErrors())
      m_tag = KaString(L"TAG");
  }
  else if (m_tag.find(L' ') >= 0)
  {
    KaString fixed = m_tag;
    // The tag "PART NO" becomes "PART_NO".
    std::replace(fixed.str().begin(), fixed.str().end(), L' ', L'_');
    kaEntityAuditFinding(pAudit, m_id, name, L"tag \"" + m_tag + L"\"", KaString(L"holds spaces"),
                         L"set to \"" + fixed + L"\"");
    if (pAudit->fixErrors())
      m_tag = fixed;
  }
  // The mask covers the four flags 1, 2, 4 and 8. Flags of 21 lose the bit 16 and become 5,
  // invisible and verifiable.
  if (m_flags & ~0x0F)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"flags %d", m_flags),
                         KaString(L"bits other than invisible, constant, verify and preset"),
                         KaString().format(L"set to %d", m_flags & 0x0F));
    if (pAudit->fixErrors())
      m_flags &= 0x0F;
  }
  if (m_fieldLength < 0)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"field length %d", m_fieldLength),
                         KaString(L"negative"), KaString(L"set to 0"));
    if (pAudit->fixErrors())
      m_fieldLength = 0;
  }
}

// Joins what setMultilineFromMText split: the 3 groups in list order, then the 1 group, wherever
// it stands in the list. Of several 1 groups the last one counts.
KaString KaDbAttributeTextImpl::multilineContents() const
{
  KaString chunks, last;
  for (const KaResBufPtr& pRb : m_embedded)
  {
    if (pRb->restype() == 3)
      chunks += pRb->getString();
    else if (pRb->restype() == 1)
      last = pRb->getString();
  }
  return chunks + last;
}

// Starts from a new MTEXT and lets each group replace its member, so a missing group leaves the
// value set before the loop.
KaSmartPtr<KaDbMText> KaDbAttributeTextImpl::multilineAsMText(const KaDbEntity* pOwner) const
{
  if (!isMultiline())
    return KaSmartPtr<KaDbMText>();
  KaSmartPtr<KaDbMText> pMText = KaDbMText::createObject();
  if (pOwner && pOwner->database())
    pMText->setPropertiesFrom(pOwner);
  KaDbMTextImpl* p = static_cast<KaDbMTextImpl*>(KaDbObjectImpl::getImpl(pMText.get()));
  // The attribute's style holds, since the name in group 7 is not read here; the normal is only a
  // start that a 210 group replaces.
  p->m_styleId = m_styleId;
  p->m_normal = planeNormal();
  for (const KaResBufPtr& pRb : m_embedded)
  {
    switch (pRb->restype())
    {
    case 10:
      p->m_location = pRb->getPoint3d();
      break;
    case 11:
      p->m_direction = pRb->getVector3d();
      break;
    case 210:
      p->m_normal = pRb->getVector3d();
      break;
    case 40:
      p->m_textHeight = pRb->getDouble();
      break;
    case 41:
      p->m_width = pRb->getDouble();
      break;
    case 46:
      p->m_definedHeight = pRb->getDouble();
      break;
    case 44:
      p->m_lineSpacingFactor = pRb->getDouble();
      break;
    case 71:
      p->m_attachment = pRb->getInt16();
      break;
    case 72:
      p->m_flow = pRb->getInt16();
      break;
    case 73:
      p->m_lineSpacingStyle = pRb->getInt16();
      break;
    default:
      break;
    }
  }
  p->m_text = multilineContents();
  return pMText;
}

void KaDbAttributeTextImpl::setMultilineFromMText(const KaDbMText* pMText)
{
  m_embedded.clear();
  // Null leaves the part empty and m_text untouched, which makes the attribute single-line.
  if (!pMText)
    return;
  const KaDbMTextImpl* p = static_cast<const KaDbMTextImpl*>(KaDbObjectImpl::getImpl(pMText));
  m_embedded.push_back(KaResBuf::newRb(10, p->m_location));
  m_embedded.push_back(KaResBuf::newRb(40, p->m_textHeight));
  m_embedded.push_back(KaResBuf::newRb(41, p->m_width));
  m_embedded.push_back(KaResBuf::newRb(46, p->m_definedHeight));
  m_embedded.push_back(KaResBuf::newRb(71, p->m_attachment));
  m_embedded.push_back(KaResBuf::newRb(72, p->m_flow));
  // Files take text in chunks of 250: the leading ones as 3, the last as 1.
  const KaString& text = p->m_text;
  int at = 0;
  const int length = static_cast<int>(text.getLength());
  // The strict test keeps the rest for group 1: 600 characters give chunks of 250, 250 and 100,
  // while exactly 250 give a lone group 1.
  for (; length - at > 250; at += 250)
    m_embedded.push_back(KaResBuf::newRb(3, KaString(text.c_str() + at, 250)));
  m_embedded.push_back(KaResBuf::newRb(1, KaString(text.c_str() + at, length - at)));
  // The style record's current name wins; the stored name serves when the id is null or leads to
  // no text style.
  KaString style = p->m_styleName;
  if (KaSmartPtr<KaDbTextStyleTableRecord> pStyle =
          KaDbTextStyleTableRecord::cast(p->m_styleId.isNull() ? nullptr : p->m_styleId.openObject(KaDb::kForRead).get());
      !pStyle.isNull())
    style = pStyle->getName();
  if (!style.isEmpty())
    m_embedded.push_back(KaResBuf::newRb(7, style));
  m_embedded.push_back(KaResBuf::newRb(210, p->m_normal));
  // With no group 11, multilineAsMText keeps the direction a new MTEXT starts with.
  if (!p->m_direction.isZeroLength())
    m_embedded.push_back(KaResBuf::newRb(11, p->m_direction));
  m_embedded.push_back(KaResBuf::newRb(73, p->m_lineSpacingStyle));
  m_embedded.push_back(KaResBuf::newRb(44, p->m_lineSpacingFactor));
  // The single line is the text without its formatting, paragraphs joined by spaces.
  KaString plain = pMText->text();
  // singleLineLoses compares this line with the raw contents, so a formatting code or line break
  // there makes the two differ.
  std::replace(plain.str().begin(), plain.str().end(), L'\n', L' ');
  std::replace(plain.str().begin(), plain.str().end(), L'\r', L' ');
  m_text = plain;
}

// The source must be another record, since this one's groups are cleared before the source's are
// read. m_version is not taken over.
void KaDbAttributeTextImpl::copyAttributeText(const KaDbAttributeTextImpl& o)
{
  m_position = o.m_position;
  copyRareFrom(o);
  m_text = o.m_text;
  m_height = o.m_height;
  m_rotation = o.m_rotation;
  setPlanar(o.planeOrDefaults());
  m_styleId = o.m_styleId;
  m_generation = o.m_generation;
  m_hAlign = o.m_hAlign;
  m_vAlign = o.m_vAlign;
  m_tag = o.m_tag;
  m_flags = o.m_flags;
  m_fieldLength = o.m_fieldLength;
  m_lockPosition = o.m_lockPosition;
  m_kindGroup = o.m_kindGroup;
  m_kindGroup72 = o.m_kindGroup72;
  m_embedded.clear();
  for (const KaResBufPtr& pRb : o.m_embedded)
  {
    // Each group is copied into a new one, because transformEmbedded changes groups in place and a
    // shared group would move with both records.
    KaResBufPtr pCopy = KaResBuf::newRb(pRb->restype());
    pCopy->copyFrom(pRb.get());
    m_embedded.push_back(pCopy);
  }
}
