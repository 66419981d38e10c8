/*
 * Stores a single-line text entity and files it to DWG and DXF, audits it, transforms it and gives
 * its extents. Points are held in the plane of the text's normal and turned into world coordinates
 * only at the public methods. DXF writing walks the steps of the class description, while DWG goes
 * through one body step whose reader and writer must keep the same order. Each DXF reading ends in
 * finishDxfRead, which supplies a missing alignment point and style. The style is held as an id,
 * or as a bare name while no record has been found for it. Values that are seldom set sit in a
 * separate rare part, reached through its getters and setters.
 */
#include "KaDbText.h"
#include "KaDbTextImpl.h"

#include "KaDbEntityDxfWarning.h"
#include "KaDbDxfLoader.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityPaperSpaceScope.h"
#include "KaDbEntityMembers.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbTextStyleDxfLoadResolver.h"
#include "KaDwgReadVia.h"
#include "KaGeExtents3d.h"

namespace
{
// Declared ahead because the step tuple below takes their addresses; the bodies follow in a later
// block of the same unnamed namespace.
KaResult dwgInBody(KaDbText* pText, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbText* pText, KaDbDwgFiler* pFiler);
void dxfOutText(const KaDbText* pText, KaDbDxfFiler* pFiler);
template <double (KaDbTextImpl::*Get)() const, int Code, int Default>
void dxfOutRare(const KaDbText* pText, KaDbDxfFiler* pFiler);
void dxfOutStyle(const KaDbText* pText, KaDbDxfFiler* pFiler);
void dxfOutAlignment(const KaDbText* pText, KaDbDxfFiler* pFiler);
void dxfOutVertical(const KaDbText* pText, KaDbDxfFiler* pFiler);
} // namespace

// DXF: thickness, position, height, text, rotation, width factor, oblique, style, generation,
// horizontal mode, the alignment point of justified text, normal; then a second AcDbText marker with
// the vertical mode (R12: the same groups without markers). DWG: the body of its version as one step
// (from 2000 packed: a flag byte says which values are their defaults and left out).
template <>
struct KaDbClassDescription<KaDbText>
{
  using Base = KaDbEntity;
  using Impl = KaDbTextImpl;
  using ImplBase = KaDbEntityImpl;
  // The custom steps carry DXF writers but no readers. Their groups (1, 7, 11, 41, 51, 73, and the
  // normal) come in through KaDbTextImpl::dxfReadOwn, so a group added to one side needs its
  // counterpart on the other.
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order of the groups in the DXF output. The plain fields are
  // marked kNone for DWG because the "body" step files them all; giving one of them a DWG
  // operation as well would file its value twice and shift everything read after it.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbText"),
      kaThicknessDxfStep<KaDbText>(),
      kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("position"),
      kaField<&Impl::m_height, 40, KaDbDwgOp::kNone>("height", 0.2),
      kaCustom<KaDbText>("text", nullptr, nullptr, nullptr, dxfOutText),
      kaAngleDxfStep<KaDbText, &Impl::m_rotation, 50, true>("rotation"),
      kaCustom<KaDbText>("width factor", nullptr, nullptr, nullptr, dxfOutRare<&Impl::widthFactor, 41, 1>),
      kaCustom<KaDbText>("oblique angle", nullptr, nullptr, nullptr, dxfOutRare<&Impl::oblique, 51, 0>),
      kaCustom<KaDbText>("style", nullptr, nullptr, nullptr, dxfOutStyle),
      kaField<&Impl::m_generation, 71, KaDbDwgOp::kNone>("generation", 0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_hAlign, 72, KaDbDwgOp::kNone>("horizontal mode", 0, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDbText>("alignment point", nullptr, nullptr, nullptr, dxfOutAlignment),
      kaCustom<KaDbText>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDbText>),
      kaCustom<KaDbText>("body", dwgInBody, dwgOutBody, nullptr, nullptr),
      kaCustom<KaDbText>("vertical mode", nullptr, nullptr, nullptr, dxfOutVertical));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbText, 1, L"AcDbText", L"TEXT")

namespace
{
// Whether a style name is the standard one, in any case; ASCII names without the case folding.
bool isStandardStyleName(const KaString& name)
{
  // Equal length is settled first, so the loop can index both strings with one counter and most
  // other names drop out at once.
  const std::wstring& text = name.str();
  constexpr std::wstring_view kStandard = L"standard";
  if (text.size() != kStandard.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    // The cast to unsigned matters where wchar_t is signed: a negative value would otherwise pass
    // as ASCII. One character outside ASCII hands the whole name to the full comparison.
    if (static_cast<std::make_unsigned_t<wchar_t>>(text[i]) >= 0x80)
      return name.iCompare(L"STANDARD") == 0;
    // Setting bit 0x20 lowers an ASCII capital: 'S' is 0x53 and becomes 0x73, 's'. As every
    // character of the pattern is a small letter, only the two cases of that letter can match.
    if ((text[i] | 0x20) != kStandard[i])
      return false;
  }
  return true;
}

void dxfOutText(const KaDbText* pText, KaDbDxfFiler* pFiler)
{
  pFiler->wrString(1, KaDbTextImpl::getImpl(pText)->m_text.inScratch());
}

// A real of the rare part, unless at its default (a whole number: not every compiler takes a real as a
// template argument); angles in degrees.
template <double (KaDbTextImpl::*Get)() const, int Code, int Default>
void dxfOutRare(const KaDbText* pText, KaDbDxfFiler* pFiler)
{
  const double value = (KaDbTextImpl::getImpl(pText)->*Get)();
  // The comparison is exact, so a width factor of 1.0000001 is still written. A filer that asks
  // for default values gets the group in any case.
  if (value == static_cast<double>(Default) && !pFiler->includesDefaultValues())
    return;
  // Decided at compile time from the group code: 51 is an angle and is converted from radians, so
  // an oblique of pi/12 goes out as 15, while 41 is written unchanged. dxfReadOwn makes the
  // opposite conversion.
  if constexpr (kadbDxfCodeType(Code) == KaDxfCode::kAngle)
    pFiler->wrAngle(Code, kaEntityDegrees(value));
  else
    pFiler->wrDouble(Code, value);
}

void dxfOutStyle(const KaDbText* pText, KaDbDxfFiler* pFiler)
{
  const KaDbTextImpl* p = KaDbTextImpl::getImpl(pText);
  // Starts from the name kept for an unresolved style; that is what gets written when the id is
  // null or erased, or its record cannot be had.
  const KaString* pName = &p->styleName();
  // Declared out here because pName may point to it until the name is written at the end.
  KaString opened;
  // The record's name read in place where the record allows it, without an open and a copy.
  if (const KaString* pResident =
          KaDbEntityPaperSpaceScope::residentRecordName(KaDbEntityPaperSpaceScope::of(pText->database()), p->m_styleId))
    pName = pResident;
  else if (!p->m_styleId.isNull() && !p->m_styleId.isErased())
  {
    KaDbObjectPtr pStyle = p->m_styleId.openObject(KaDb::kForRead);
    if (KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(pStyle.get()); !pRecord.isNull())
    {
      opened = pRecord->getName();
      pName = &opened;
    }
  }
  // The standard style may be left out because finishDxfRead assumes it when no group 7 came. An
  // empty name is never written, not even when defaults are asked for.
  if (!pName->isEmpty() && (!isStandardStyleName(*pName) || pFiler->includesDefaultValues()))
    pFiler->wrName(7, *pName);
}

void dxfOutAlignment(const KaDbText* pText, KaDbDxfFiler* pFiler)
{
  const KaDbTextImpl* p = KaDbTextImpl::getImpl(pText);
  // Written in the coordinates of the text's plane, just as stored; dxfReadOwn stores group 11
  // back without a conversion.
  if (p->isJustified() || pFiler->includesDefaultValues())
    pFiler->wrPoint3d(11, p->alignmentPoint());
}

// R13 on under its own marker, R12 as one more group.
void dxfOutVertical(const KaDbText* pText, KaDbDxfFiler* pFiler)
{
  // Attributes give the vertical mode in their own section.
  if (pText->isA() != KaDbText::desc())
    return;
  const KaDbTextImpl* p = KaDbTextImpl::getImpl(pText);
  static const KaString marker(L"AcDbText");
  // The marker goes out even when group 73 after it is left out for a mode of 0.
  if (pFiler->dwgVersion() > KaDb::kDHL_R12)
    pFiler->wrSubclassMarker(marker);
  if (p->m_vAlign != 0 || pFiler->includesDefaultValues())
    pFiler->wrInt16(73, p->m_vAlign);
}

// A set bit means that the value is absent from the body and the reader puts in the default. Plain
// left text at elevation 0, without rotation, oblique, generation or vertical mode and with width
// factor 1, sets all eight bits (0xFF); turning it clears 0x08 and gives 0xF7.
enum BodyFlags : KaUInt8
{
  kNoElevation = 0x01,
  kNoAlignment = 0x02,
  kNoOblique = 0x04,
  kNoRotation = 0x08,
  kNoWidth = 0x10,
  kNoGeneration = 0x20,
  kNoHorizontal = 0x40,
  kNoVertical = 0x80,
};

// Filer: the filer, or the bit stream it is.
template <class Filer>
KaResult readBody(KaDbTextImpl* p, Filer* pFiler)
{
  // Up to R14 every value is present and there is no flag byte. The two branches also differ in
  // order and encoding: here the normal and thickness go through the general vector and double
  // calls, later through their own compact ones.
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    // One elevation serves both points, as they lie in the same plane. It comes before the
    // coordinates and is held until both points can take it as their z.
    const double elevation = pFiler->rdDouble();
    p->m_position.x = kaEntityRdRawDouble(pFiler);
    p->m_position.y = kaEntityRdRawDouble(pFiler);
    KaGePoint3d alignment;
    alignment.x = kaEntityRdRawDouble(pFiler);
    alignment.y = kaEntityRdRawDouble(pFiler);
    p->m_position.z = alignment.z = elevation;
    p->setAlignmentPoint(alignment);
    p->setPlaneNormal(kaEntityReadNormal(pFiler->rdVector3d(), p->m_id));
    p->setPlaneThickness(pFiler->rdDouble());
    p->setOblique(pFiler->rdDouble());
    p->m_rotation = pFiler->rdDouble();
    p->m_height = pFiler->rdDouble();
    p->setWidthFactor(pFiler->rdDouble());
    p->m_text = pFiler->rdString();
    p->m_generation = pFiler->rdInt16();
    p->m_hAlign = pFiler->rdInt16();
    p->m_vAlign = pFiler->rdInt16();
  }
  else
  {
    const KaUInt8 flags = pFiler->rdUInt8();
    const double elevation = (flags & kNoElevation) ? 0.0 : kaEntityRdRawDouble(pFiler);
    p->m_position.x = kaEntityRdRawDouble(pFiler);
    p->m_position.y = kaEntityRdRawDouble(pFiler);
    KaGePoint3d alignment;
    if (!(flags & kNoAlignment))
    {
      // These coordinates are filed relative to a default, the matching coordinate of the
      // position. The position must therefore be read first, and the writer must use the same
      // default.
      alignment.x = kaEntityRdDefaulted(pFiler, p->m_position.x);
      alignment.y = kaEntityRdDefaulted(pFiler, p->m_position.y);
    }
    p->m_position.z = alignment.z = elevation;
    p->setAlignmentPoint(alignment);
    p->setPlaneNormal(kaEntityReadNormal(pFiler->rdExtrusion(), p->m_id));
    p->setPlaneThickness(pFiler->rdThickness());
    p->setOblique((flags & kNoOblique) ? 0.0 : kaEntityRdRawDouble(pFiler));
    p->m_rotation = (flags & kNoRotation) ? 0.0 : kaEntityRdRawDouble(pFiler);
    // Height has no flag bit and is always in the body.
    p->m_height = kaEntityRdRawDouble(pFiler);
    p->setWidthFactor((flags & kNoWidth) ? 1.0 : kaEntityRdRawDouble(pFiler));
    p->m_text = pFiler->rdString();
    p->m_generation = (flags & kNoGeneration) ? 0 : pFiler->rdInt16();
    p->m_hAlign = (flags & kNoHorizontal) ? 0 : pFiler->rdInt16();
    p->m_vAlign = (flags & kNoVertical) ? 0 : pFiler->rdInt16();
  }
  // A name kept while unresolved stays through the copies undo and cloning make (they file the id alone).
  if (const KaDbObjectId style = pFiler->rdHardPointerId(); !style.isNull())
    p->setResolvedStyle(style);
  else
    p->m_styleId = style;
  p->m_alignmentRead = true;
  return eOk;
}

KaResult dwgInBody(KaDbText* pText, KaDbDwgFiler* pFiler)
{
  KaDbTextImpl* p = KaDbTextImpl::getImpl(pText);
  // The generic lambda lets readBody be compiled for whichever reader type kaDwgReadVia passes in,
  // so readBody may use only calls that each of those types offers.
  return kaDwgReadVia(pFiler, [p](auto* pIn) { return readBody(p, pIn); });
}

// Mirrors readBody value by value. A change of order, type or condition has to be made in both, in
// the branch of the same version, or everything after it is read from the wrong place.
void dwgOutBody(const KaDbText* pText, KaDbDwgFiler* pFiler)
{
  const KaDbTextImpl* p = KaDbTextImpl::getImpl(pText);
  // Only the position's z is filed; the z of the alignment point is not written and comes back
  // equal to this one.
  const double elevation = p->m_position.z;
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    pFiler->wrDouble(elevation);
    kaEntityWrRawDouble(pFiler, p->m_position.x);
    kaEntityWrRawDouble(pFiler, p->m_position.y);
    kaEntityWrRawDouble(pFiler, p->alignmentPoint().x);
    kaEntityWrRawDouble(pFiler, p->alignmentPoint().y);
    pFiler->wrVector3d(p->planeNormal());
    pFiler->wrDouble(p->planeThickness());
    pFiler->wrDouble(p->oblique());
    pFiler->wrDouble(p->m_rotation);
    pFiler->wrDouble(p->m_height);
    pFiler->wrDouble(p->widthFactor());
    pFiler->wrString(p->m_text.inScratch());
    pFiler->wrInt16(p->m_generation);
    pFiler->wrInt16(p->m_hAlign);
    pFiler->wrInt16(p->m_vAlign);
  }
  else
  {
    // Left on the baseline has no alignment point; the others keep theirs.
    KaUInt8 flags = 0;
    // The tests use ==, so a negative zero counts as the default, is left out, and comes back as
    // plain 0.0.
    flags |= elevation == 0.0 ? kNoElevation : 0;
    flags |= !p->isJustified() ? kNoAlignment : 0;
    flags |= p->oblique() == 0.0 ? kNoOblique : 0;
    flags |= p->m_rotation == 0.0 ? kNoRotation : 0;
    flags |= p->widthFactor() == 1.0 ? kNoWidth : 0;
    flags |= p->m_generation == 0 ? kNoGeneration : 0;
    flags |= p->m_hAlign == 0 ? kNoHorizontal : 0;
    flags |= p->m_vAlign == 0 ? kNoVertical : 0;
    // The flags have to be complete before this call, since the reader needs them to know which of
    // the following values exist.
    pFiler->wrUInt8(flags);
    if (!(flags & kNoElevation))
      kaEntityWrRawDouble(pFiler, elevation);
    kaEntityWrRawDouble(pFiler, p->m_position.x);
    kaEntityWrRawDouble(pFiler, p->m_position.y);
    if (!(flags & kNoAlignment))
    {
      kaEntityWrDefaulted(pFiler, p->alignmentPoint().x, p->m_position.x);
      kaEntityWrDefaulted(pFiler, p->alignmentPoint().y, p->m_position.y);
    }
    pFiler->wrExtrusion(p->planeNormal());
    pFiler->wrThickness(p->planeThickness());
    if (!(flags & kNoOblique))
      kaEntityWrRawDouble(pFiler, p->oblique());
    if (!(flags & kNoRotation))
      kaEntityWrRawDouble(pFiler, p->m_rotation);
    kaEntityWrRawDouble(pFiler, p->m_height);
    if (!(flags & kNoWidth))
      kaEntityWrRawDouble(pFiler, p->widthFactor());
    pFiler->wrString(p->m_text.inScratch());
    if (!(flags & kNoGeneration))
      pFiler->wrInt16(p->m_generation);
    if (!(flags & kNoHorizontal))
      pFiler->wrInt16(p->m_hAlign);
    if (!(flags & kNoVertical))
      pFiler->wrInt16(p->m_vAlign);
  }
  // Common to both forms. Only the id is filed, so a style known merely by name leaves a null id
  // here and its name does not travel.
  pFiler->wrHardPointerId(p->m_styleId);
}
} // namespace

KaDbTextImpl* KaDbTextImpl::getImpl(const KaDbText* pObject)
{
  // The cast is unchecked. It holds because both constructors give the entity a KaDbTextImpl or a
  // class derived from it.
  return static_cast<KaDbTextImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbTextImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbText>(this, pFiler, groupCode, pData);
}

bool KaDbTextImpl::dxfReadDescribed(KaDbDxfFiler* pFiler, int groupCode)
{
  return kaEntityReadDescribedField<KaDbText>(this, pFiler, groupCode);
}

// Answers true when the group was taken and its value consumed, false when it is not one of the
// text's own. The default case tries thickness, normal and rotation in turn and stops at the first
// that accepts the code.
bool KaDbTextImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 1:
  {
    // ASCII as the file holds it, without a wide string made and dropped.
    std::string_view bytes;
    if (pFiler->currentText(bytes) && kadbIsPlainAscii(bytes))
      m_text.assignAscii(bytes);
    else
      m_text = pFiler->rdString();
    return true;
  }
  case 11:
  {
    KaGePoint3d point;
    pFiler->rdPoint3d(point);
    setAlignmentPoint(point);
    // Remembers that the file gave a point, so that finishDxfRead does not replace it with the
    // position. The point's value could not tell this, because the origin is a valid alignment
    // point.
    m_alignmentRead = true;
    return true;
  }
  case 41:
    setWidthFactor(pFiler->rdDouble());
    return true;
  case 51:
    setOblique(kaEntityRadians(pFiler->rdAngle()));
    return true;
  case 73:
    m_vAlign = pFiler->rdInt16();
    return true;
  case 7:
  {
    // The name is kept only when it finds no style: a load's texts make no string to free at once.
    KaString name;
    pFiler->rdString(name);
    // The old name and id are both cleared first, so a group 7 that finds no style cannot leave
    // the previous one in force.
    setStyleName(KaString());
    m_styleId = KaDbObjectId();
    KaDbDatabase* pDb = database();
    // The text need not belong to a database yet while it is read; the filer's database then
    // supplies the style table.
    if (!pDb)
      pDb = pFiler->database();
    // A read gives the drawing its tables at the end: no open of a null id for each text before.
    const KaDbObjectId tableId = pDb ? pDb->getTextStyleTableId() : KaDbObjectId();
    KaSmartPtr<KaDbSymbolTable> pTable =
        tableId.isNull() ? KaSmartPtr<KaDbSymbolTable>() : KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
    // With a table, the name is looked up and either becomes an id or is kept. Without one, during
    // a file load, the search is handed to findStyleOnLoad. With neither a table nor a loader, the
    // name is simply kept.
    if (!pTable.isNull())
    {
      if (const KaDbObjectId id = pTable->getAt(name); !id.isNull())
        setResolvedStyle(id);
      else
        setStyleName(std::move(name));
    }
    else if (auto* pText = static_cast<KaDbObject*>(kadbDxfReadApartState(this).pObject); pText && KaDbDxfLoader::of(pFiler))
      findStyleOnLoad(pText, pFiler, name);
    else
      setStyleName(std::move(name));
    return true;
  }
  default:
    return kaEntityReadThicknessGroup(this, pFiler, groupCode) || kaEntityReadNormalGroup(this, pFiler, groupCode) ||
           kaEntityReadAngleGroup(pFiler, groupCode, 50, m_rotation);
  }
}

// Runs after the groups of either DXF form are read, since the defaults depend on which groups
// came and they may arrive in any order.
void KaDbTextImpl::finishDxfRead(KaDbText* pText, KaDbDxfFiler* pFiler)
{
  // Justified text without group 11 would otherwise be left aligned to whatever point it held
  // before. Text at (5, 3) gets the alignment point (5, 3); the warning is given only for real
  // files.
  if (isJustified() && !m_alignmentRead)
  {
    setAlignmentPoint(m_position);
    if (pFiler->filerType() == KaDb::kFileFiler)
      KaDbEntityDxfWarning::warn(pText, pFiler, L"justified text without an alignment point, its position taken");
  }
  // Cleared for the next reading, which must not take this one's group 11 for its own.
  m_alignmentRead = false;
  // No group 7: the standard style, looked up once the file is read.
  if (m_styleId.isNull() && styleName().isEmpty())
  {
    static const KaString kStandard(L"Standard");
    if (KaDbDxfLoader::of(pFiler))
      findStyleOnLoad(pText, pFiler, kStandard);
    else
      setStyleName(kStandard);
  }
}

// The filer must belong to a running DXF load, because the loader is used without a test; both
// callers check this first.
void KaDbTextImpl::findStyleOnLoad(KaDbObject* pText, KaDbDxfFiler* pFiler, const KaString& name)
{
  // The file's style table read before gives the style the end of the load would.
  if (const KaDbObjectId id = KaDbDxfLoader::of(pFiler)->recordRead(KaDbDxfLoader::kTextStylesRead, name); !id.isNull())
    setResolvedStyle(id);
  else
  {
    // Until the resolver has run, the text carries the name with a null id, so writing and
    // auditing can still tell which style was meant.
    m_styleId = KaDbObjectId();
    setStyleName(name);
    KaDbDxfLoader::addResolver(KaDbTextStyleDxfLoadResolver::createObject(pText, name).get(), pFiler);
  }
}

KaResult KaDbText::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kaEntityDescribedDwgIn(this, pFiler);
}

void KaDbText::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbText::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // Done even when the reading returned an error, so the text is left with an alignment point and
  // a style or style name; the result of the reading is still what the caller gets.
  KaDbTextImpl::getImpl(this)->finishDxfRead(this, pFiler);
  return res;
}

void KaDbText::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbText::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = kaEntityDxfInR12(this, pFiler);
  // The R12 form needs the same completion as dxfInFields.
  KaDbTextImpl::getImpl(this)->finishDxfRead(this, pFiler);
  return res;
}

void KaDbText::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kaEntityDxfOutR12(this, pFiler);
}

void KaDbTextImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = auditName();
  // Checked before the alignment point, which falls back to the position when it is not finite.
  kaEntityAuditPoint(pAudit, m_id, name, L"position", m_position, KaGePoint3d::kOrigin);
  if (KaGePoint3d alignment = alignmentPoint(); !kaEntityFinite(alignment))
  {
    kaEntityAuditPointFinding(pAudit, m_id, name, L"alignment point", alignment, m_position);
    setAlignmentPoint(alignment);
  }
  kaEntityAuditPlanar(this, pAudit, name);
  // A finite negative height is offered its absolute value as the repair, so -2.5 becomes 2.5.
  // Zero, infinities and NaN get 0.2, the default height of the description.
  kaEntityAuditReal(pAudit, m_id, name, L"height", m_height, 1e-10, 1e300,
                    std::isfinite(m_height) && m_height < 0.0 ? -m_height : 0.2);
  // Stored back only when the check changed them: nearly every text keeps both.
  const double storedFactor = widthFactor();
  // A local copy is checked because the factor lives in the rare part and can only be changed
  // through its setter.
  double factor = storedFactor;
  kaEntityAuditReal(pAudit, m_id, name, L"width factor", factor, 0.01, 100.0, 1.0);
  // Compared by bits because a NaN is unequal even to itself; with != an unrepaired NaN would look
  // changed.
  if (!kaSameBits(factor, storedFactor))
    setWidthFactor(factor);
  // 85 degrees, about 1.4835 radians, to either side: the same limit that KaDbText::setOblique
  // accepts.
  const double limit = kaEntityRadians(85.0);
  const double storedAngle = oblique();
  double angle = storedAngle;
  kaEntityAuditReal(pAudit, m_id, name, L"oblique angle", angle, -limit, limit, 0.0);
  if (!kaSameBits(angle, storedAngle))
    setOblique(angle);
  kaEntityAuditReal(pAudit, m_id, name, L"rotation", m_rotation, -1e9, 1e9, 0.0);
  // Only a style still known by name alone is looked up again, and the id found is taken over only
  // when the audit may fix errors.
  if (m_styleId.isNull() && !styleName().isEmpty())
    if (const KaDbObjectId style = KaDbTextStyleDxfLoadResolver::auditCarried(pAudit, database(), m_id, name, styleName());
        !style.isNull() && pAudit->fixErrors())
      setResolvedStyle(style);
  // Reports in every case but changes the value only when errors are being fixed. The value comes
  // by reference, so later checks see the repaired one.
  const auto mode = [&](const wchar_t* what, KaInt16& value, int high, const KaString& why) {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%ls %d", what, value), why, KaString(L"set to 0"));
    if (pAudit->fixErrors())
      value = 0;
    (void)high;
  };
  // Must precede the vertical check, which depends on this mode. With fixing on, a pair (7, 2)
  // becomes (0, 2) and its vertical mode stands, while (4, 2) becomes (4, 0).
  if (m_hAlign < 0 || m_hAlign > 5)
    mode(L"horizontal mode", m_hAlign, 5, KaString(L"not in [0, 5]"));
  if (m_vAlign < 0 || m_vAlign > 3)
    mode(L"vertical mode", m_vAlign, 3, KaString(L"not in [0, 3]"));
  else if (m_vAlign != 0 && m_hAlign >= 3 && m_hAlign <= 5)
    mode(L"vertical mode", m_vAlign, 3, KaString(L"aligned, middle and fit text stand on the baseline"));
  // Any bit besides 2 and 4 is a finding, and masking keeps those two: 7 becomes 6, and 1 becomes
  // 0.
  if (m_generation & ~0x06)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"generation %d", m_generation),
                         KaString(L"bits other than backward (2) and upside down (4)"),
                         KaString().format(L"set to %d", m_generation & 0x06));
    if (pAudit->fixErrors())
      m_generation &= 0x06;
  }
}

// True when each rare value is at its default. The defaults here must agree with the tests in the
// setters below and with those assumed in the filing code: zero for the point and the angle, one
// for the width factor, an empty name.
bool KaDbTextImpl::Rare::isDefault() const
{
  return kaSameBits(alignment.x, 0.0) && kaSameBits(alignment.y, 0.0) && kaSameBits(alignment.z, 0.0) &&
         kaSameBits(widthFactor, 1.0) && kaSameBits(oblique, 0.0) && styleName.isEmpty();
}

void KaDbTextImpl::setAlignmentPoint(const KaGePoint3d& point)
{
  // The first argument says whether the new value differs from its default, the second stores it.
  // The other setters of rare values follow the same pattern, each with the default isDefault()
  // names.
  m_rare.change(!kaSameBits(point.x, 0.0) || !kaSameBits(point.y, 0.0) || !kaSameBits(point.z, 0.0),
                [&](Rare& rare) { rare.alignment = point; });
}

void KaDbTextImpl::setWidthFactor(double factor)
{
  m_rare.change(!kaSameBits(factor, 1.0), [&](Rare& rare) { rare.widthFactor = factor; });
}

void KaDbTextImpl::setOblique(double angle)
{
  m_rare.change(!kaSameBits(angle, 0.0), [&](Rare& rare) { rare.oblique = angle; });
}

void KaDbTextImpl::setStyleName(KaString name)
{
  m_rare.change(!name.isEmpty(), [&](Rare& rare) { rare.styleName = std::move(name); });
}

// Sets the id and drops the kept name together, so that a name left in the rare part means the
// style is still unresolved.
void KaDbTextImpl::setResolvedStyle(const KaDbObjectId& id)
{
  m_styleId = id;
  setStyleName(KaString());
}

KaDbText::KaDbText() : KaDbText(new KaDbTextImpl) {}

// Lets a derived class bring its own implementation object, which must derive from KaDbTextImpl.
// The starting values come from the class description, so a default is changed there and not here.
KaDbText::KaDbText(KaDbTextImpl* pImpl) : KaDbEntity(pImpl)
{
  kadbDescribedDefaults<KaDbText>(*KaDbTextImpl::getImpl(this));
}

namespace
{
KaGePoint3d toWorld(const KaDbTextImpl* p, const KaGePoint3d& point)
{
  KaGePoint3d world = point;
  return world.transformBy(kaEntityOcsToWorld(p->planeNormal()));
}

// The inverse of toWorld. The transpose serves as the inverse because the matrix is a pure
// rotation, which is also why both use the normal in force at the time of the call.
KaGePoint3d toPlane(const KaDbTextImpl* p, const KaGePoint3d& point)
{
  KaGePoint3d plane = point;
  return plane.transformBy(kaEntityOcsToWorld(p->planeNormal()).transpose());
}
} // namespace

KaGePoint3d KaDbText::position() const
{
  assertReadEnabled();
  return toWorld(KaDbTextImpl::getImpl(this), KaDbTextImpl::getImpl(this)->m_position);
}

void KaDbText::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  // The world point is stored relative to the present normal; m_position must not be given world
  // coordinates directly.
  p->m_position = toPlane(p, position);
}

KaGePoint3d KaDbText::alignmentPoint() const
{
  assertReadEnabled();
  return toWorld(KaDbTextImpl::getImpl(this), KaDbTextImpl::getImpl(this)->alignmentPoint());
}

// The justification is not changed by this. Set the mode first and the point second: leaving the
// default alignment overwrites the point with the position, and for text on the default alignment
// DWG from 2000 on leaves the point out.
void KaDbText::setAlignmentPoint(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  p->setAlignmentPoint(toPlane(p, point));
}

bool KaDbText::isDefaultAlignment() const
{
  assertReadEnabled();
  return !KaDbTextImpl::getImpl(this)->isJustified();
}

KaString KaDbText::textString() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->m_text.toString();
}

void KaDbText::setTextString(const KaString& text)
{
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->m_text = text;
}

double KaDbText::height() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->m_height;
}

KaResult KaDbText::setHeight(double height)
{
  // Written as a negated test so that NaN is refused too. Refusal comes before write access is
  // asked for, and the text stays as it was.
  if (!(height > 0.0) || !std::isfinite(height))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->m_height = height;
  return eOk;
}

double KaDbText::widthFactor() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->widthFactor();
}

KaResult KaDbText::setWidthFactor(double factor)
{
  // NaN fails both comparisons and is refused with the values outside 0.01 to 100, the range the
  // audit also uses.
  if (!(factor >= 0.01 && factor <= 100.0))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->setWidthFactor(factor);
  return eOk;
}

double KaDbText::rotation() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->m_rotation;
}

void KaDbText::setRotation(double angle)
{
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->m_rotation = kaEntityNormalAngle(angle);
}

double KaDbText::oblique() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->oblique();
}

KaResult KaDbText::setOblique(double angle)
{
  if (!(std::fabs(angle) <= kaEntityRadians(85.0)))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->setOblique(angle);
  return eOk;
}

KaDbObjectId KaDbText::textStyle() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->m_styleId;
}

// Also drops a name kept for an unresolved style, which would otherwise still be written to DXF if
// the new id were null.
void KaDbText::setTextStyle(const KaDbObjectId& styleId)
{
  assertWriteEnabled();
  KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  p->setResolvedStyle(styleId);
}

double KaDbText::thickness() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->planeThickness();
}

void KaDbText::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->setPlaneThickness(thickness);
}

KaGeVector3d KaDbText::normal() const
{
  assertReadEnabled();
  return KaDbTextImpl::getImpl(this)->planeNormal();
}

KaResult KaDbText::setNormal(const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  // Both points are taken in world coordinates under the old normal and stored again under the new
  // one, so they stay where they are in space. Reading them after the normal has changed would
  // move the text. The rotation is not converted: its number now counts in the new plane.
  const KaGePoint3d position = this->position();
  const KaGePoint3d alignment = alignmentPoint();
  assertWriteEnabled();
  KaDbTextImpl::getImpl(this)->setPlaneNormal(normal.normal());
  setPosition(position);
  setAlignmentPoint(alignment);
  return eOk;
}

bool KaDbText::isMirroredInX() const
{
  assertReadEnabled();
  return (KaDbTextImpl::getImpl(this)->m_generation & 2) != 0;
}

void KaDbText::mirrorInX(bool on)
{
  assertWriteEnabled();
  KaInt16& g = KaDbTextImpl::getImpl(this)->m_generation;
  // Touches bit 2 alone, so the upside-down bit survives: 4 becomes 6 when switched on and returns
  // to 4 when switched off.
  g = static_cast<KaInt16>(on ? (g | 2) : (g & ~2));
}

bool KaDbText::isMirroredInY() const
{
  assertReadEnabled();
  return (KaDbTextImpl::getImpl(this)->m_generation & 4) != 0;
}

void KaDbText::mirrorInY(bool on)
{
  assertWriteEnabled();
  KaInt16& g = KaDbTextImpl::getImpl(this)->m_generation;
  // Bit 4 alone is changed, leaving the backward bit as it was.
  g = static_cast<KaInt16>(on ? (g | 4) : (g & ~4));
}

KaDb::TextHorzMode KaDbText::horizontalMode() const
{
  assertReadEnabled();
  return static_cast<KaDb::TextHorzMode>(KaDbTextImpl::getImpl(this)->m_hAlign);
}

void KaDbText::setHorizontalMode(KaDb::TextHorzMode mode)
{
  assertWriteEnabled();
  KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  // Taken before the modes change, because only the step from default to justified fills the
  // alignment point. Changing from one justified mode to another keeps the point already set.
  const bool was = p->isJustified();
  p->m_hAlign = static_cast<KaInt16>(mode);
  // Aligned, middle and fit stand on the baseline.
  if (mode >= KaDb::kTextAlign)
    p->m_vAlign = 0;
  // Text just justified starts from its position: left text at (5, 3) that becomes centred is
  // aligned to (5, 3) until setAlignmentPoint is called.
  if (!was && p->isJustified())
    p->setAlignmentPoint(p->m_position);
}

KaDb::TextVertMode KaDbText::verticalMode() const
{
  assertReadEnabled();
  return static_cast<KaDb::TextVertMode>(KaDbTextImpl::getImpl(this)->m_vAlign);
}

void KaDbText::setVerticalMode(KaDb::TextVertMode mode)
{
  assertWriteEnabled();
  KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  const bool was = p->isJustified();
  // With an aligned, middle or fit horizontal mode the requested value is silently replaced by 0,
  // which keeps the combination the audit would report from arising.
  p->m_vAlign = static_cast<KaInt16>(p->m_hAlign >= KaDb::kTextAlign ? 0 : mode);
  if (!was && p->isJustified())
    p->setAlignmentPoint(p->m_position);
}

KaResult KaDbText::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  const KaGeMatrix3d planeToWorld = kaEntityOcsToWorld(p->planeNormal());
  // The writing direction and the upward direction of the text, as unit vectors in its plane.
  // Carried to the world and through the matrix, their images give the new normal, rotation and
  // scales.
  KaGeVector3d x(std::cos(p->m_rotation), std::sin(p->m_rotation), 0.0);
  KaGeVector3d y(-std::sin(p->m_rotation), std::cos(p->m_rotation), 0.0);
  x.transformBy(planeToWorld).transformBy(xform);
  y.transformBy(planeToWorld).transformBy(xform);
  KaGeVector3d normal = x.crossProduct(y);
  // A matrix that flattens the text to a line or a point leaves no plane to write in. It is
  // refused here, before anything in the text has changed.
  if (x.isZeroLength() || y.isZeroLength() || normal.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEntityImpl::transformContextData(this, xform);
  const bool mirrored = xform.det() < 0.0;
  // A mirror keeps the text readable from the side it is seen from: it turns backwards instead.
  if (mirrored)
    normal = -normal;
  normal.normalize();
  // Has to be done while the old normal is still stored, since toWorld reads it from the text;
  // toPlane below then uses the new one.
  KaGePoint3d position = toWorld(p, p->m_position);
  KaGePoint3d alignment = toWorld(p, p->alignmentPoint());
  position.transformBy(xform);
  alignment.transformBy(xform);
  const double xLength = x.length();
  const double yLength = y.length();
  p->setPlaneNormal(normal);
  p->m_position = toPlane(p, position);
  p->setAlignmentPoint(toPlane(p, alignment));
  // The transformed writing direction is expressed in the new plane, where the angle from that
  // plane's x axis is the new rotation.
  KaGeVector3d along = x;
  along.transformBy(kaEntityOcsToWorld(normal).transpose());
  p->m_rotation = kaEntityNormalAngle(std::atan2(along.y, along.x));
  // Height follows the upward direction and the width factor takes the ratio of the two scales.
  // For unrotated text scaled by 2 in x and 3 in y, the height grows threefold and the factor by
  // 2/3, so the characters become twice as wide. A uniform scale leaves the factor alone.
  p->m_height *= yLength;
  p->setWidthFactor(p->widthFactor() * (xLength / yLength));
  p->setPlaneThickness(p->planeThickness() * yLength);
  if (mirrored)
    p->m_generation ^= 2;
  return eOk;
}

KaResult KaDbText::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbTextImpl* p = KaDbTextImpl::getImpl(this);
  // An estimate without font measurements: each character counts as height times width factor.
  // Five characters of height 0.2 at factor 1 give 1.0. An empty text counts as one character, so
  // its box still has a width.
  const double width = p->m_height * p->widthFactor() * std::max(1, p->m_text.getLength());
  const double c = std::cos(p->m_rotation), s = std::sin(p->m_rotation);
  const KaGeVector3d normal = p->planeNormal();
  const double thickness = p->planeThickness();
  const KaGeMatrix3d planeToWorld = kaEntityOcsToWorld(normal);
  KaGeExtents3d box;
  for (double u : {0.0, width})
    for (double v : {0.0, p->m_height})
    {
      // Each corner is turned by the rotation about the position within the text's plane, and only
      // then taken to the world.
      KaGePoint3d corner(p->m_position.x + u * c - v * s, p->m_position.y + u * s + v * c, p->m_position.z);
      corner.transformBy(planeToWorld);
      // The second point is the same corner on the far side of the thickness, so a box of eight
      // points is covered; with no thickness the two coincide.
      box.addPoint(corner).addPoint(corner + normal * thickness);
    }
  extents = box;
  return eOk;
}
