/*
 * Implements what the dimension kinds share: filing, style and block look-up, angle arithmetic,
 * auditing, transforming, extents and exploding. A style or block may be known by name before it
 * has an id, so getters and writers go through the resolve functions, which store the id once it
 * is found. DXF is written step by step from the description, with dxfReadOwn taking the groups
 * that need more than a plain store; DWG passes through one step for all common data. The kinds
 * add their part through calls such as computeMeasurement, transformKind, kindPoints and
 * auditKind.
 */
#include "KaDbDimension.h"
#include "KaDbDimensionImpl.h"

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCurveSubents.h"
#include "KaDbDimensionFiling.h"
#include "KaDbNestedPartGripsPE.h"
#include "KaDbObjectIterator.h"
#include "KaDbStyleNames.h"
#include "KaGeExtents3d.h"
#include "KaRxClass.h"

#include <cmath>
#include <numbers>

namespace
{
// Declared ahead because kSteps takes their addresses before their bodies appear.
KaResult dwgInCommon(KaDbDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOutCommon(const KaDbDimension* pObject, KaDbDwgFiler* pFiler);
void dxfOutBlock(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);
void dxfOutFlags(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);
void dxfOutStyle(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);
void dxfOutLosses(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);

// A bit of m_flags and of DXF group 70. The flag byte in DWG says the opposite, default position,
// so the bit is inverted on the way in and on the way out.
constexpr KaInt16 kUserTextPosition = 128;
} // namespace

// DXF: version (2010 on), block name, definition point, text point, clone point, kind and flags, the
// text's layout (2000 on), arrow flips (2007 on), text, angles, normal, style name. DWG: all of it in the
// files' order, the style and the block by handle.
template <>
struct KaDbClassDescription<KaDbDimension>
{
  using Base = KaDbEntity;
  using Impl = KaDbDimensionImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order in which DXF groups are written. The fields are kNone for
  // DWG because its order is a different one; the last step, "common data", carries them there.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbDimension"),
      kaField<&Impl::m_version, 280, KaDbDwgOp::kNone>("version", 0, kaFrom(KaDb::kDHL_2010)),
      kaCustom<KaDbDimension>("block", nullptr, nullptr, nullptr, dxfOutBlock),
      kaField<&Impl::m_defPoint, 10, KaDbDwgOp::kNone>("definition point"),
      kaField<&Impl::m_textMid, 11, KaDbDwgOp::kNone>("text point"),
      kaField<&Impl::m_clonePoint, 12, KaDbDwgOp::kNone>("clone point", {}, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDbDimension>("flags", nullptr, nullptr, nullptr, dxfOutFlags),
      kaField<&Impl::m_attachment, 71, KaDbDwgOp::kNone>("attachment", 5, kaFrom(KaDb::kDHL_2000)),
      kaField<&Impl::m_lineSpacingStyle, 72, KaDbDwgOp::kNone>("line spacing style", 1, kaFrom(KaDb::kDHL_2000),
                                                              kKaDbFieldSkipDefault),
      kaField<&Impl::m_lineSpacingFactor, 41, KaDbDwgOp::kNone>("line spacing factor", 1.0, kaFrom(KaDb::kDHL_2000),
                                                               kKaDbFieldSkipDefault),
      kaField<&Impl::m_measurement, 42, KaDbDwgOp::kNone>("measurement", 0.0, kaFrom(KaDb::kDHL_2000)),
      kaField<&Impl::m_flag73, 73, KaDbDwgOp::kNone>("flag 73", 0, kaFrom(KaDb::kDHL_2007)),
      kaField<&Impl::m_flipArrow1, 74, KaDbDwgOp::kNone>("flip arrow 1", 0, kaFrom(KaDb::kDHL_2007)),
      kaField<&Impl::m_flipArrow2, 75, KaDbDwgOp::kNone>("flip arrow 2", 0, kaFrom(KaDb::kDHL_2007)),
      kaField<&Impl::m_text, 1, KaDbDwgOp::kNone>("text", L"", {}, kKaDbFieldSkipDefault),
      kaAngleDxfStep<KaDbDimension, &Impl::m_textRotation, 53, true>("text rotation"),
      kaAngleDxfStep<KaDbDimension, &Impl::m_horizontalRotation, 51, true>("horizontal direction"),
      kaCustom<KaDbDimension>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDbDimension>),
      kaCustom<KaDbDimension>("style", nullptr, nullptr, nullptr, dxfOutStyle),
      kaCustom<KaDbDimension>("losses", nullptr, nullptr, nullptr, dxfOutLosses),
      kaCustom<KaDbDimension>("common data", dwgInCommon, dwgOutCommon, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

// Null until rxInit has run. The functions below hand it on unchecked, so the class must be
// registered before it is used.
KaRxClass* KaDbDimension::g_pDesc = nullptr;
KaRxClass* KaDbDimension::desc()
{
  return g_pDesc;
}
KaRxClass* KaDbDimension::isA() const
{
  return g_pDesc;
}
KaRxObject* KaDbDimension::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDimension, KaDbEntity>(this, pClass);
}
void KaDbDimension::rxInit()
{
  // A second registration would replace the descriptor that derived classes and callers already
  // hold, so it is refused.
  if (g_pDesc)
    throw KaError(eDuplicateKey, KaString(L"KaDbDimension"));
  // No DXF name of its own: files name the kinds.
  g_pDesc = newKaRxClass(L"AcDbDimension", KaDbEntity::desc(), nullptr, KaDb::kDHL_R13, 0, 0);
}
void KaDbDimension::rxInit(AppNameChangeFuncPtr)
{
  rxInit();
}
void KaDbDimension::rxUninit()
{
  // Without a registration there is nothing to undo, so a repeated call does no harm. Setting the
  // pointer to null afterwards lets rxInit register the class again.
  if (!g_pDesc)
    return;
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}
KaRxObjectPtr KaDbDimension::pseudoConstructor()
{
  KA_RX_NO_CONSTRUCTOR
}
KaSmartPtr<KaDbDimension> KaDbDimension::cast(const KaRxObject* pObject)
{
  if (!pObject)
    return KaSmartPtr<KaDbDimension>();
  // The smart pointer takes over the reference that comes from queryX instead of adding one of its
  // own.
  return KaSmartPtr<KaDbDimension>(static_cast<KaDbDimension*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);
}
KaSmartPtr<KaDbDimension> KaDbDimension::createObject()
{
  // There is no plain dimension to create, so this throws instead of returning null.
  throw KaError(eNotApplicable, KaString(L"KaDbDimension: create a kind"));
}

KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(KaDbDimension)

void KaDbDimension::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kaDimensionDxfOutR12(this, pFiler);
}

namespace
{
void dxfOutBlock(const KaDbDimension* pObject, KaDbDxfFiler* pFiler)
{
  // blockName asks the block itself first, so a block renamed since reading is written with its
  // present name.
  pFiler->wrName(2, KaDbDimensionImpl::getImpl(pObject)->blockName());
}

void dxfOutFlags(const KaDbDimension* pObject, KaDbDxfFiler* pFiler)
{
  // The low bits are cleared and the kind is put in their place: flags 160 (128 + 32) with kind 3
  // give 163. In the R12 branch bit 8 is cleared too.
  const KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(pObject);
  // R12 has only the older kinds (and no bit for the newer ones).
  if (pFiler->dwgVersion() <= KaDb::kDHL_R12)
    pFiler->wrInt16(70, static_cast<KaInt16>((p->m_flags & ~15) | p->r12Kind()));
  else
    pFiler->wrInt16(70, static_cast<KaInt16>((p->m_flags & ~7) | p->kind()));
}

void dxfOutStyle(const KaDbDimension* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(pObject);
  // R10 and older have no dimension styles.
  if (pFiler->dwgVersion() <= KaDb::kDHL_R10)
  {
    const KaString name = p->styleName();
    // Only a file filer and a style other than STANDARD give a warning, and the comparison ignores
    // case. The group is left out in either case.
    if (name.iCompare(L"STANDARD") != 0 && pFiler->filerType() == KaDb::kFileFiler)
      kaEntityWarn(pObject, p->dxfName(), L"group 3 left out, DXF " + KaString(kaEntityDxfVersionName(pFiler->dwgVersion())) +
                                               L" cannot hold it");
    return;
  }
  pFiler->wrName(3, p->styleName());
}

// The groups the version has none for, named where they say more than their default.
void dxfOutLosses(const KaDbDimension* pObject, KaDbDxfFiler* pFiler)
{
  // The warning is for real files; other filers get none, whatever version they report.
  if (pFiler->filerType() != KaDb::kFileFiler)
    return;
  const KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(pObject);
  const int version = pFiler->dwgVersion();
  KaString codes;
  int n = 0;
  // The counter n places the commas and later picks singular or plural: losing 71 and 41 gives
  // "71, 41" with n = 2, so the text says "groups" and "them".
  const auto add = [&](bool lost, const wchar_t* code) {
    if (lost)
      codes += (n++ ? L", " : L"") + KaString(code);
  };
  // Version limit and default in each of these lines must agree with the field's step in kSteps.
  // If they drift apart, a lost value goes unnamed or a group that was written is reported as left
  // out.
  add(version < KaDb::kDHL_2010 && p->m_version != 0, L"280");
  add(version < KaDb::kDHL_2000 && p->m_attachment != 5, L"71");
  add(version < KaDb::kDHL_2000 && p->m_lineSpacingStyle != 1, L"72");
  add(version < KaDb::kDHL_2000 && p->m_lineSpacingFactor != 1.0, L"41");
  add(version < KaDb::kDHL_2007 && p->m_flag73 != 0, L"73");
  add(version < KaDb::kDHL_2007 && p->m_flipArrow1 != 0, L"74");
  add(version < KaDb::kDHL_2007 && p->m_flipArrow2 != 0, L"75");
  if (!n)
    return;
  const wchar_t* name = version <= KaDb::kDHL_R12 ? kaEntityDxfVersionName(version)
                        : version <= KaDb::kDHL_R13 ? L"AC1012"
                        : version <= KaDb::kDHL_R14 ? L"AC1014"
                        : version <= KaDb::kDHL_2000 ? L"AC1015"
                                                     : L"AC1018";
  kaEntityWarnKind(pObject, p->dxfName(),
                   KaString(n == 1 ? L"group " : L"groups ") + codes + L" left out, DXF " + name +
                       (n == 1 ? L" cannot hold it" : L" cannot hold them"));
}

// The files' order: text point as two raw doubles with the elevation apart, flags with the user's text
// position as a default bit, the text's layout from 2000, the arrow flips from 2007.
KaResult dwgInCommon(KaDbDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(pObject);
  const int version = pFiler->dwgVersion();
  // Older versions have no such byte, and reading one would shift every value after it. The field
  // then keeps what it had.
  if (version >= KaDb::kDHL_2010)
    p->m_version = pFiler->rdUInt8();
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), p->m_id);
  const double x = kaEntityRdRawDouble(pFiler);
  const double y = kaEntityRdRawDouble(pFiler);
  // Kept in a local because it serves twice: as z of the text point here and as z of the clone
  // point, which is stored flat further on.
  const double elevation = pFiler->rdDouble();
  p->m_textMid = KaGePoint3d(x, y, elevation);
  const KaUInt8 flags = pFiler->rdUInt8();
  // Bit 1 of the byte means default text position, the opposite of kUserTextPosition, and bit 2
  // stands for flag 32. A byte of 2 gives 128 + 32 = 160, and a byte of 3 gives 32. Flag 64 has no
  // place in the byte, so its present value is kept.
  p->m_flags = static_cast<KaInt16>((p->m_flags & 64) | ((flags & 1) ? 0 : kUserTextPosition) | ((flags & 2) ? 32 : 0));
  p->m_text = pFiler->rdString();
  p->m_textRotation = pFiler->rdDouble();
  p->m_horizontalRotation = pFiler->rdDouble();
  p->m_insScale = pFiler->rdPoint3d();
  p->m_insRotation = pFiler->rdDouble();
  // Files before 2000 lack these four values and the fields stay as they were. The measurement can
  // then be worked out by measureAfterRead.
  if (version >= KaDb::kDHL_2000)
  {
    p->m_attachment = pFiler->rdInt16();
    p->m_lineSpacingStyle = pFiler->rdInt16();
    p->m_lineSpacingFactor = pFiler->rdDouble();
    p->m_measurement = pFiler->rdDouble();
  }
  if (version >= KaDb::kDHL_2007)
  {
    p->m_flag73 = pFiler->rdBool();
    p->m_flipArrow1 = pFiler->rdBool();
    p->m_flipArrow2 = pFiler->rdBool();
  }
  p->m_clonePoint = kaDimensionRdPoint2d(pFiler, elevation);
  // Style first, then block, the order in which dwgOutCommon writes them.
  p->m_styleId = pFiler->rdHardPointerId();
  // The id alone counts now. A name left from an earlier state would be looked up by resolveStyle
  // whenever the id is null, and would bring the old style back. The same goes for the block name
  // below.
  p->m_styleName = KaString();
  p->m_blockId = pFiler->rdHardPointerId();
  p->m_blockName = KaString();
  return eOk;
}

void dwgOutCommon(const KaDbDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(pObject);
  const int version = pFiler->dwgVersion();
  if (version >= KaDb::kDHL_2010)
    pFiler->wrUInt8(static_cast<KaUInt8>(p->m_version));
  pFiler->wrVector3d(p->m_normal);
  // Only x and y go out here; z follows as the elevation, which the reader shares between the text
  // point and the clone point.
  kaDimensionWrPoint2d(pFiler, p->m_textMid);
  pFiler->wrDouble(p->m_textMid.z);
  // The reverse of the step in dwgInCommon: flags 160 write 2, flags 32 write 3 and flags 0 write
  // 1. Other bits of m_flags are not part of this byte.
  pFiler->wrUInt8(static_cast<KaUInt8>(((p->m_flags & kUserTextPosition) ? 0 : 1) | ((p->m_flags & 32) ? 2 : 0)));
  pFiler->wrString(p->m_text);
  pFiler->wrDouble(p->m_textRotation);
  pFiler->wrDouble(p->m_horizontalRotation);
  pFiler->wrPoint3d(p->m_insScale);
  pFiler->wrDouble(p->m_insRotation);
  if (version >= KaDb::kDHL_2000)
  {
    pFiler->wrInt16(p->m_attachment);
    pFiler->wrInt16(p->m_lineSpacingStyle);
    pFiler->wrDouble(p->m_lineSpacingFactor);
    pFiler->wrDouble(p->m_measurement);
  }
  if (version >= KaDb::kDHL_2007)
  {
    pFiler->wrBool(p->m_flag73 != 0);
    pFiler->wrBool(p->m_flipArrow1 != 0);
    pFiler->wrBool(p->m_flipArrow2 != 0);
  }
  kaDimensionWrPoint2d(pFiler, p->m_clonePoint);
  // Names that came from DXF are turned into ids here at the latest, since DWG refers to style and
  // block by handle. The ids found are also stored in the record, although the object is const.
  const KaDbObjectId styleId = p->resolveStyle();
  const KaDbObjectId blockId = p->resolveBlock();
  // A name the drawing has no record for has no handle to point at.
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    if (styleId.isNull() && !p->m_styleName.isEmpty())
      kaEntityWarn(pObject, p->dxfName(), L"dimension style \"" + p->m_styleName +
                                              L"\" left out, the drawing has no such style");
    if (blockId.isNull() && !p->m_blockName.isEmpty())
      kaEntityWarn(pObject, p->dxfName(), L"block \"" + p->m_blockName + L"\" left out, the drawing has no such block");
  }
  // Written even when null, because the reader expects both ids each time.
  pFiler->wrHardPointerId(styleId);
  pFiler->wrHardPointerId(blockId);
}
} // namespace

// Reads a whole R12 dimension in one loop. R12 has no subclass markers to split the groups by
// class, so each group is offered in turn to the entity's reader, the dimension's, the kind's, and
// at last to the described fields.
KaResult kaDimensionDxfInR12(KaDbDimension* pObject, KaDbDxfFiler* pFiler)
{
  KaDbDimensionImpl* pImpl = KaDbDimensionImpl::getImpl(pObject);
  KaDbEntityImpl* pEntity = pImpl;
  pEntity->setDxfReadState(KaDbDxfReadState{0, pObject});
  // Resets the read state on every way out, a thrown error included, so the record does not keep
  // the object pointer once reading is over.
  struct Done
  {
    KaDbDimensionImpl* p;
    ~Done() { p->setDxfReadState(KaDbDxfReadState()); }
  } done{pImpl};
  // Declared after done and therefore destroyed before it, so the scope ends before the read state
  // is reset.
  KaDbDxfReadScope<KaDbClassDescription<KaDbDimension>> scope(pImpl, KaDbDxfReadState{0, pObject});
  if (pFiler->filerType() == KaDb::kFileFiler)
    pEntity->setAllPropertiesSetFromFile();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      // The code has already been taken from the stream, so it goes back for whoever reads the
      // extended data next.
      pFiler->pushBackItem();
      break;
    }
    // The object's type (0) and handle (5) are not fields of the dimension and are passed over.
    if (code == 0 || code == 5)
      continue;
    if (pEntity->dxfReadCommon(pFiler, code, nullptr))
      continue;
    // The first reader that accepts a group ends the search. dxfReadOwn has to come before the
    // described fields because names, flags, angles and the normal need more than a plain store.
    if (pImpl->dxfReadOwn(pFiler, code) || pImpl->dxfReadKindR12(pFiler, code))
      continue;
    kaEntityReadDescribedField<KaDbDimension>(pImpl, pFiler, code);
  }
  return eOk;
}

void kaDimensionDxfOutR12(const KaDbDimension* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(pObject);
  if (pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarnCommonR12(pObject, p, pFiler->dwgVersion());
  // The qualified name matters: a plain virtual call would reach KaDbDimension::dxfOutFields_R12,
  // which calls this function, and the two would call each other without end.
  pObject->KaDbEntity::dxfOutFields_R12(pFiler);
  kaEntityDxfOutStepsR12<KaDbDimension>(pObject, pFiler);
}

// ---- The record ----

KaDbObjectId KaDbDimensionImpl::resolveBlockNamed(KaDbDatabase* pDb, KaDbObjectId& blockId, KaString& blockName)
{
  // A known id, an empty name or a missing database ends the look-up at once, so a name is looked
  // up only as long as it has no id.
  if (!blockId.isNull() || blockName.isEmpty() || !pDb)
    return blockId;
  try
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      return blockId;
    // Once the block is found its name is dropped and the id alone counts, so a later rename is
    // followed. If it is not found, the name stays and the next call tries again.
    blockId = pTable->getAt(blockName.c_str());
    if (!blockId.isNull())
      blockName = KaString();
  }
  catch (const KaError&)
  {
    // Without a block table the name stays for a later look-up.
  }
  return blockId;
}

KaString KaDbDimensionImpl::blockNameOf(const KaDbObjectId& id, const KaString& blockName)
{
  // The block's own name comes first. A null or erased id, or a record that cannot be opened,
  // falls back to the stored name, which is empty once resolveBlockNamed has found the block.
  if (!id.isNull() && !id.isErased())
  {
    try
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
      if (!pBlock.isNull())
        return pBlock->getName();
    }
    catch (const KaError&)
    {
    }
  }
  return blockName;
}

KaDbObjectId KaDbDimensionImpl::resolveBlock() const
{
  return resolveBlockNamed(database(), m_blockId, m_blockName);
}

KaString KaDbDimensionImpl::blockName() const
{
  return blockNameOf(resolveBlock(), m_blockName);
}

KaDbObjectId KaDbDimensionImpl::resolveStyle() const
{
  // Looks the name up only while there is no id. Unlike the block's, the style's name is kept
  // beside the id, and styleName passes both on.
  if (m_styleId.isNull() && !m_styleName.isEmpty() && database())
    m_styleId = kaEntityDimStyleId(database(), m_styleName);
  return m_styleId;
}

KaString KaDbDimensionImpl::styleName() const
{
  // Called for its effect: it fills in m_styleId where it can, before id and name are used
  // together.
  resolveStyle();
  return kaEntityDimStyleName(m_styleId, m_styleName);
}

// Takes the groups that need more than a plain store and returns whether the code was one of them.
bool KaDbDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 2:
    m_blockName = pFiler->rdString();
    // resolveBlock prefers an id to a name, so the id of an earlier block would hide the name just
    // read.
    m_blockId.setNull();
    return true;
  case 3:
    m_styleName = pFiler->rdString();
    // An object still being read may not belong to a database yet; then the filer's is used. If
    // the style is not found now, resolveStyle tries again later by name.
    m_styleId = kaEntityDimStyleId(database() ? database() : pFiler->database(), m_styleName);
    return true;
  // The kind in the file's low bits is dropped: for a kind up to 7 a value of 163 is stored as
  // 160. Writing puts the kind of the class back in.
  case 70:
    // The kind is the class's (the newer kinds take bit 8 too).
    m_flags = static_cast<KaInt16>(pFiler->rdInt16() & (kind() > 7 ? ~15 : ~7));
    return true;
  default:
    // The chain stops at the first helper that accepts the group. If none does, the result is
    // false and the caller goes on looking.
    return kaEntityReadAngleGroup(pFiler, groupCode, 53, m_textRotation) ||
           kaEntityReadAngleGroup(pFiler, groupCode, 51, m_horizontalRotation) ||
           kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

// Gives the angle of a world direction within the plane of the normal. The matrix is a rotation,
// so its transpose is its inverse and turns the direction into plane coordinates, where z is
// ignored. For the normal (0, 0, 1) the direction (0, 2, 0) gives atan2(2, 0), a quarter turn.
double KaDbDimensionImpl::planeAngle(const KaGeVector3d& direction, const KaGeVector3d& normal)
{
  KaGeVector3d v = direction;
  v.transformBy(kaEntityOcsToWorld(normal).transpose());
  return kaEntityNormalAngle(std::atan2(v.y, v.x));
}

// Gives the angle at the center between a and b on the side where through lies. Everything is
// measured counterclockwise from a: the sweep to b is one candidate, the rest of the full turn the
// other. With a at 0 and b at 90 degrees, a point at 45 degrees gives 90 and one at 200 degrees
// gives 270.
double KaDbDimensionImpl::angleThrough(const KaGePoint3d& center, const KaGePoint3d& a, const KaGePoint3d& b,
                                       const KaGePoint3d& through, const KaGeVector3d& normal)
{
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const double from = planeAngle(a - center, normal);
  const double sweep = kaEntityNormalAngle(planeAngle(b - center, normal) - from);
  // A point at the center lies in no direction, so the counterclockwise sweep from a to b is
  // taken.
  if ((through - center).isZeroLength())
    return sweep;
  const double at = kaEntityNormalAngle(planeAngle(through - center, normal) - from);
  // A point exactly in the direction of a or b counts as inside the sweep.
  return at <= sweep ? sweep : kTurn - sweep;
}

// Files before 2000 carry no measurement, so it is computed from the points. These must have been
// read before the call.
void KaDbDimensionImpl::measureAfterRead(int version, int filerType)
{
  if (filerType != KaDb::kFileFiler || version >= KaDb::kDHL_2000)
    return;
  const double measured = computeMeasurement();
  // Points that give no usable number leave the former value in place.
  if (std::isfinite(measured))
    m_measurement = measured;
}

// Turns the angle, in radians, into a direction of the old plane, carries it into the world and
// through the transform, and measures it against the axes of the new plane. With both planes in
// world XY, a turn by 30 degrees takes 10 degrees to 40, and a scale of 2 along x takes 45 degrees
// to atan2(1, 2), about 26.6.
double KaDbDimensionImpl::transformAngle(double angle, const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs,
                                         const KaGeMatrix3d& newOcs)
{
  KaGeVector3d direction(std::cos(angle), std::sin(angle), 0.0);
  direction.transformBy(ocs);
  direction.transformBy(xform);
  // The columns of the matrix are the new plane's x and y axes in world coordinates.
  const KaGeVector3d x(newOcs(0, 0), newOcs(1, 0), newOcs(2, 0));
  const KaGeVector3d y(newOcs(0, 1), newOcs(1, 1), newOcs(2, 1));
  const double along = direction.dotProduct(x);
  const double across = direction.dotProduct(y);
  // A direction that has collapsed or stands upright on the new plane has no angle in it, so the
  // old one is kept.
  if (along == 0.0 && across == 0.0)
    return angle;
  return kaEntityNormalAngle(std::atan2(across, along));
}

void KaDbDimensionImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = dxfName();
  kaEntityAuditPoint(pAudit, m_id, name, L"definition point", m_defPoint, KaGePoint3d::kOrigin);
  kaEntityAuditPoint(pAudit, m_id, name, L"text point", m_textMid, KaGePoint3d::kOrigin);
  kaEntityAuditPoint(pAudit, m_id, name, L"clone point", m_clonePoint, KaGePoint3d::kOrigin);
  kaEntityAuditReal(pAudit, m_id, name, L"text rotation", m_textRotation, -1e300, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"horizontal direction", m_horizontalRotation, -1e300, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"measurement", m_measurement, -1e300, 1e300, 0.0);
  // The same range as setTextLineSpacing enforces, with the default from kSteps. Files can bring
  // in other values, since reading stores the factor unchecked.
  kaEntityAuditReal(pAudit, m_id, name, L"line spacing factor", m_lineSpacingFactor, 0.25, 4.0, 1.0);
  // setTextAttachment refuses such values, but reading stores what the file has, so they can still
  // turn up here. The replacement 5 is also the default in kSteps.
  if (m_attachment < 1 || m_attachment > 9)
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"attachment " + kaEntityText(m_attachment), KaString(L"not in [1, 9]"),
                         KaString(L"set to 5"));
    if (pAudit->fixErrors())
      m_attachment = 5;
  }
  if (m_lineSpacingStyle != 1 && m_lineSpacingStyle != 2)
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"line spacing style " + kaEntityText(m_lineSpacingStyle),
                         KaString(L"not 1 or 2"), KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_lineSpacingStyle = 1;
  }
  // Two faults are told apart: a normal that is zero or not finite has no direction and becomes
  // world Z, while one of the wrong length is scaled. (0, 0, 2) is reported as not unit length and
  // becomes (0, 0, 1). The tolerance lets rounding errors up to 1e-9 pass.
  const bool usable = kaEntityFinite(m_normal) && !m_normal.isZeroLength();
  if (!usable || std::fabs(m_normal.length() - 1.0) > 1e-9)
  {
    const KaGeVector3d fixed = usable ? m_normal.normal() : KaGeVector3d(0.0, 0.0, 1.0);
    kaEntityAuditFinding(pAudit, m_id, name, L"normal " + kaEntityText(m_normal),
                         KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
    if (pAudit->fixErrors())
      m_normal = fixed;
  }
  // Comes last, so that when errors are being fixed the kind's checks already see the repaired
  // shared fields.
  auditKind(pAudit);
}

// ---- The class ----

KaDbDimension::KaDbDimension(KaDbObjectImpl* pImpl) : KaDbEntity(pImpl)
{
  // Sets the defaults of the shared fields; a kind's constructor sets its own afterwards. The
  // record passed in must derive from KaDbDimensionImpl, since it is used as one here.
  kadbDescribedDefaults<KaDbDimension>(*KaDbDimensionImpl::getImpl(this));
}

KaDbDimension::Kind KaDbDimension::kind() const
{
  // The answer comes from the record's class and not from the low bits of group 70, which are
  // dropped on reading.
  return static_cast<Kind>(KaDbDimensionImpl::getImpl(this)->kind());
}

KaDbObjectId KaDbDimension::dimensionStyle() const
{
  assertReadEnabled();
  // May look the style up by name and store its id, although the object is open for reading only.
  return KaDbDimensionImpl::getImpl(this)->resolveStyle();
}

void KaDbDimension::setDimensionStyle(const KaDbObjectId& styleId)
{
  assertWriteEnabled();
  KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(this);
  p->m_styleId = styleId;
  // The name changes along with the id, so that resolveStyle cannot look up the former style's
  // name later.
  p->m_styleName = kaEntityDimStyleName(styleId, KaString());
}

KaString KaDbDimension::dimensionStyleName() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->styleName();
}

KaDbObjectId KaDbDimension::dimBlockId() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->resolveBlock();
}

void KaDbDimension::setDimBlockId(const KaDbObjectId& blockId)
{
  assertWriteEnabled();
  KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(this);
  p->m_blockId = blockId;
  // A name left here would be looked up again when blockId is null, and the old block would come
  // back.
  p->m_blockName = KaString();
}

KaString KaDbDimension::dimBlockName() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->blockName();
}

// Type and Param are separate so that a point is returned by value but passed by reference. The
// setter stores any value, so members with a limited range have functions of their own below.
#define KA_DIMENSION_ACCESSORS(Type, Param, Get, Set, Member)  \
  Type KaDbDimension::Get() const                       \
  {                                                     \
    assertReadEnabled();                                \
    return KaDbDimensionImpl::getImpl(this)->Member;    \
  }                                                     \
  void KaDbDimension::Set(Param value)                  \
  {                                                     \
    assertWriteEnabled();                               \
    KaDbDimensionImpl::getImpl(this)->Member = value;   \
  }

// The definition point is in world coordinates, while the text point and the clone point are in
// the plane of the normal. subTransformBy and subGetGeomExtents rely on this difference.
KA_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, definitionPoint, setDefinitionPoint, m_defPoint)
KA_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, textPosition, setTextPosition, m_textMid)
KA_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, clonePoint, setClonePoint, m_clonePoint)
KA_DIMENSION_ACCESSORS(double, double, textRotation, setTextRotation, m_textRotation)
KA_DIMENSION_ACCESSORS(double, double, horizontalRotation, setHorizontalRotation, m_horizontalRotation)
KA_DIMENSION_ACCESSORS(double, double, measurement, setMeasurement, m_measurement)
#undef KA_DIMENSION_ACCESSORS

KaString KaDbDimension::dimensionText() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_text;
}

void KaDbDimension::setDimensionText(const KaString& text)
{
  assertWriteEnabled();
  KaDbDimensionImpl::getImpl(this)->m_text = text;
}

KaInt16 KaDbDimension::textAttachment() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_attachment;
}

KaResult KaDbDimension::setTextAttachment(KaInt16 attachment)
{
  // Refused before write access is asked for, so an invalid value does not touch the object.
  if (attachment < 1 || attachment > 9)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbDimensionImpl::getImpl(this)->m_attachment = attachment;
  return eOk;
}

KaInt16 KaDbDimension::textLineSpacingStyle() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_lineSpacingStyle;
}

double KaDbDimension::textLineSpacingFactor() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_lineSpacingFactor;
}

KaResult KaDbDimension::setTextLineSpacing(KaInt16 style, double factor)
{
  // The range test is written as a negated "inside" so that a factor that is not a number, for
  // which both comparisons are false, is refused as well. Style and factor are stored together or
  // not at all.
  if ((style != 1 && style != 2) || !(factor >= 0.25 && factor <= 4.0))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(this);
  p->m_lineSpacingStyle = style;
  p->m_lineSpacingFactor = factor;
  return eOk;
}

double KaDbDimension::elevation() const
{
  assertReadEnabled();
  // The elevation is no field of its own but the z of the text point, which is also what
  // dwgOutCommon writes.
  return KaDbDimensionImpl::getImpl(this)->m_textMid.z;
}

void KaDbDimension::setElevation(double elevation)
{
  assertWriteEnabled();
  KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(this);
  // Both points get the value because DWG holds a single elevation, and reading gives it to both.
  p->m_textMid.z = elevation;
  p->m_clonePoint.z = elevation;
}

KaGeVector3d KaDbDimension::normal() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_normal;
}

KaResult KaDbDimension::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbDimensionImpl::getImpl(this)->m_normal, normal);
}

KaInt16 KaDbDimension::flags() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_flags;
}

void KaDbDimension::setFlags(KaInt16 flags)
{
  assertWriteEnabled();
  // The low three bits belong to the kind and cannot be set from outside: 163 is stored as 160.
  KaDbDimensionImpl::getImpl(this)->m_flags = static_cast<KaInt16>(flags & ~7);
}

bool KaDbDimension::isUsingDefaultTextPosition() const
{
  assertReadEnabled();
  return (KaDbDimensionImpl::getImpl(this)->m_flags & kUserTextPosition) == 0;
}

bool KaDbDimension::flipArrow1() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_flipArrow1 != 0;
}

bool KaDbDimension::flipArrow2() const
{
  assertReadEnabled();
  return KaDbDimensionImpl::getImpl(this)->m_flipArrow2 != 0;
}

// Moves the dimension and everything measured in its plane. The order of the steps matters, since
// the old and the new plane are both needed until the last point and angle have been carried over.
KaResult KaDbDimension::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(this);
  // A copy is transformed, so a singular matrix or a collapsed normal can be refused before the
  // object has changed.
  KaGeVector3d normal = p->m_normal;
  normal.transformBy(xform);
  if (xform.isSingular() || normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEntityImpl::transformContextData(this, xform);
  normal = normal.normal();
  const KaGeMatrix3d ocs = kaEntityOcsToWorld(p->m_normal);
  const KaGeMatrix3d newOcs = kaEntityOcsToWorld(normal);
  const KaGeMatrix3d toNewPlane = newOcs.transpose();
  // Takes a point from the old plane into the world, through the transform and into the new plane,
  // where the transpose undoes the new plane's rotation. If the normal is world Z before and
  // after, only the middle step has an effect.
  const auto planePoint = [&](KaGePoint3d& point) {
    point.transformBy(ocs);
    point.transformBy(xform);
    point.transformBy(toNewPlane);
  };
  // Called before the shared fields change, so the kind still finds the old definition point, text
  // point and normal.
  p->transformKind(xform, ocs, newOcs);
  p->m_defPoint.transformBy(xform);
  planePoint(p->m_textMid);
  planePoint(p->m_clonePoint);
  p->m_textRotation = KaDbDimensionImpl::transformAngle(p->m_textRotation, xform, ocs, newOcs);
  p->m_horizontalRotation = KaDbDimensionImpl::transformAngle(p->m_horizontalRotation, xform, ocs, newOcs);
  // Must be set before the measurement is computed below, so that it is taken with the new normal
  // and the moved points together.
  p->m_normal = normal;
  // A scale that is not uniform changes lengths and angles alike: measured anew from the moved points.
  if (const double measured = p->computeMeasurement(); std::isfinite(measured))
    p->m_measurement = measured;
  return eOk;
}

// Boxes the entities of the dimension's block, or failing that its own points. The result is eOk
// on either way.
KaResult KaDbDimension::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbDimensionImpl* p = KaDbDimensionImpl::getImpl(this);
  KaGeExtents3d box;
  // Tells an empty or unreadable block from one that has given a box.
  bool any = false;
  // What its block draws.
  const KaDbObjectId blockId = p->resolveBlock();
  if (!blockId.isNull() && !blockId.isErased())
  {
    try
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
      if (!pBlock.isNull())
        for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
          KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity().get());
          KaGeExtents3d part;
          if (!pEntity.isNull() && pEntity->getGeomExtents(part) == eOk)
          {
            // Entities that report no extents are passed over and do not spoil the box of the
            // others.
            box.addExt(part);
            any = true;
          }
        }
    }
    catch (const KaError&)
    {
    }
  }
  // An error partway through the block ends the loop but keeps what was gathered: a single entity
  // with extents is enough to do without the points below.
  if (!any)
  {
    std::vector<KaGePoint3d> points{p->m_defPoint};
    KaGePoint3d text = p->m_textMid;
    // The text point is stored in plane coordinates and has to be turned into the world first. The
    // definition point above already is a world point.
    text.transformBy(kaEntityOcsToWorld(p->m_normal));
    points.push_back(text);
    // The kind's points go into the box as they come, so they must be in world coordinates.
    p->kindPoints(points);
    for (const KaGePoint3d& point : points)
      box.addPoint(point);
  }
  extents = box;
  return eOk;
}

KaResult KaDbDimension::subExplode(KaDbEntityPtrArray& pieces) const
{
  // The dimension's block holds its drawing in world coordinates.
  const KaDbObjectId blockId = dimBlockId();
  // Without a block there is no drawing to take apart, which is reported as not applicable and
  // leaves pieces alone.
  if (blockId.isNull())
    return eNotApplicable;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return eNotApplicable;
  // Copies are collected here first and handed over at the end, so a clone that fails halfway
  // leaves the caller's array as it was.
  KaDbEntityPtrArray found;
  for (KaDbObjectIteratorPtr pIter = pBlock->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(pIter->entity().get());
    // An item that is not an entity is skipped, whereas an entity that cannot be cloned ends the
    // whole call.
    if (pEntity.isNull())
      continue;
    // The pieces are clones because the originals stay in the block, which goes on drawing the
    // dimension.
    KaDbEntityPtr pCopy = KaDbEntity::cast(pEntity->clone().get());
    if (pCopy.isNull())
      return eNotApplicable;
    found.append(pCopy);
  }
  for (unsigned i = 0; i < found.length(); ++i)
    pieces.append(found[i]);
  return eOk;
}

// Returns a copy of the block entity that the path leads to, placed in the world. A path that
// leads to none, or a transform that fails, gives a null pointer.
KaSmartPtr<KaDbEntity> KaDbDimension::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  KaDbObjectId entity;
  KaGeMatrix3d toWorld;
  if (KaDbNestedPartGripsPE::nestedEntityOf(this, path, entity, toWorld) != eOk)
    return KaSmartPtr<KaDbEntity>();
  KaDbEntityPtr pEntity = KaDbEntity::cast(entity.openObject(KaDb::kForRead).get());
  KaSmartPtr<KaDbEntity> pCopy;
  // The entity is stored in its block's coordinates, so toWorld is applied to a copy and the
  // block's own entity stays unchanged.
  if (pEntity.isNull() || pEntity->getTransformedCopy(toWorld, pCopy) != eOk)
    return KaSmartPtr<KaDbEntity>();
  return pCopy;
}

KaResult KaDbDimension::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
