/*
 * Defines the multileader style: a table of steps that says how its members are filed, an audit
 * that brings bad values back into range, and the accessors. The step table drives DWG and DXF
 * filing and also supplies the defaults that the constructor and initMLeaderStyle() load. Colours
 * stand apart: they have their own filing functions, are read from DXF in dxfReadOwn(), and get
 * their by-block default by hand. The setters refuse bad values at the door, while the audit deals
 * with those that came in from a file.
 */
#include "KaDbMLeaderStyle.h"
#include "KaDbMLeaderStyleImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbSymbolTable.h"

#include <cmath>

namespace
{
using Impl = KaDbMLeaderStyleImpl;

// Colours: the packed colour value in DXF (method in the top byte); in DWG files the colour of the
// file's version (numbers up to 2000, where newer programs save the class too), in full elsewhere.
template <KaCmColor Impl::*Member>
KaResult dwgInColor(KaDbMLeaderStyle* pStyle, KaDbDwgFiler* pFiler)
{
  // The member is a template argument, so one function body serves the three colours of the style
  // and its address can go into the step table.
  kaEntityDwgInStyleColor(Impl::getImpl(pStyle)->*Member, pFiler);
  return eOk;
}

// The counterpart of dwgInColor(); the two have to stay a pair, or the fields after the colour are
// read from the wrong place.
template <KaCmColor Impl::*Member>
void dwgOutColor(const KaDbMLeaderStyle* pStyle, KaDbDwgFiler* pFiler)
{
  kaEntityDwgOutStyleColor(Impl::getImpl(pStyle)->*Member, pFiler);
}

template <KaCmColor Impl::*Member, int Code>
void dxfOutColor(const KaDbMLeaderStyle* pStyle, KaDbDxfFiler* pFiler)
{
  // The cast keeps the bits, so a value with its top bit set is written as a negative number:
  // 0xC1000000 becomes -1056964608. dxfReadOwn() casts it back.
  pFiler->wrInt32(Code, static_cast<KaInt32>((Impl::getImpl(pStyle)->*Member).color()));
}

template <KaCmColor Impl::*Member, int Code>
constexpr auto colorStep(const char* name)
{
  // The null stands where the DXF reader would go. Reading is done in dxfReadOwn(), so a colour's
  // group code appears both in the step table and there, and the two must agree.
  return kaCustom<KaDbMLeaderStyle>(name, dwgInColor<Member>, dwgOutColor<Member>, nullptr, dxfOutColor<Member, Code>);
}

// Steps with these conditions are tied to a file version. A later field needs such a condition
// too, or older files would be read out of step.
constexpr auto kFrom2010 = kaFrom(KaDb::kDHL_2010);
constexpr auto kFrom2013 = kaFrom(KaDb::kDHL_2013);
constexpr unsigned kSkip = kKaDbFieldSkipDefault;
} // namespace

// DXF and DWG in one order; the version word and the vertical attachments from 2010, the last flag from
// 2013. Arrow and block are written to DXF only when set.
template <>
struct KaDbClassDescription<KaDbMLeaderStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbMLeaderStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // Each step ties a member to its DXF group code, its DWG type and, where given, its default. DWG
  // data carries no codes, so position alone tells the fields apart: a step that is moved, added
  // or dropped without a version condition shifts what is read after it. The numbers do not follow
  // the order of the steps, as with the block scales at 47, 49 and 140. Bottom attachment comes
  // before top. The colour steps carry no default, which is why the constructor and
  // initMLeaderStyle() set the colours themselves.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbMLeaderStyle"), kaField<&Impl::m_version, 179, KaDbDwgOp::kInt16>("version", 2, kFrom2010),
      kaField<&Impl::m_contentType, 170, KaDbDwgOp::kInt16>("content type", 2),
      kaField<&Impl::m_drawMLeaderOrder, 171, KaDbDwgOp::kInt16>("multileader draw order", 1),
      kaField<&Impl::m_drawLeaderOrder, 172, KaDbDwgOp::kInt16>("leader draw order", 0),
      kaField<&Impl::m_maxPoints, 90, KaDbDwgOp::kInt32>("maximum leader points", 2),
      kaField<&Impl::m_firstAngle, 40, KaDbDwgOp::kDouble>("first segment angle", 0.0),
      kaField<&Impl::m_secondAngle, 41, KaDbDwgOp::kDouble>("second segment angle", 0.0),
      kaField<&Impl::m_leaderType, 173, KaDbDwgOp::kInt16>("leader type", 1),
      colorStep<&Impl::m_leaderColor, 91>("leader colour"),
      kaField<&Impl::m_leaderLinetype, 340, KaDbDwgOp::kHardPointerId>("leader linetype", nullptr, {}, kSkip),
      kaField<&Impl::m_leaderWeight, 92, KaDbDwgOp::kInt32>("leader lineweight", -2),
      kaField<&Impl::m_landing, 290, KaDbDwgOp::kBool>("landing", true),
      kaField<&Impl::m_landingGap, 42, KaDbDwgOp::kDouble>("landing gap", 0.09),
      kaField<&Impl::m_dogleg, 291, KaDbDwgOp::kBool>("dogleg", true),
      kaField<&Impl::m_doglegLength, 43, KaDbDwgOp::kDouble>("dogleg length", 0.36),
      kaField<&Impl::m_description, 3, KaDbDwgOp::kString>("description"),
      kaField<&Impl::m_arrow, 341, KaDbDwgOp::kHardPointerId>("arrow", nullptr, {}, kSkip),
      kaField<&Impl::m_arrowSize, 44, KaDbDwgOp::kDouble>("arrow size", 0.18),
      kaField<&Impl::m_defaultText, 300, KaDbDwgOp::kString>("default text"),
      kaField<&Impl::m_textStyle, 342, KaDbDwgOp::kHardPointerId>("text style"),
      kaField<&Impl::m_leftAttachment, 174, KaDbDwgOp::kInt16>("left attachment", 1),
      kaField<&Impl::m_rightAttachment, 178, KaDbDwgOp::kInt16>("right attachment", 1),
      kaField<&Impl::m_textAngle, 175, KaDbDwgOp::kInt16>("text angle", 1),
      kaField<&Impl::m_textAlignment, 176, KaDbDwgOp::kInt16>("text alignment", 0),
      colorStep<&Impl::m_textColor, 93>("text colour"),
      kaField<&Impl::m_textHeight, 45, KaDbDwgOp::kDouble>("text height", 0.18),
      kaField<&Impl::m_frameText, 292, KaDbDwgOp::kBool>("text frame", false),
      kaField<&Impl::m_alignLeft, 297, KaDbDwgOp::kBool>("text always left", false),
      kaField<&Impl::m_alignSpace, 46, KaDbDwgOp::kDouble>("align space", 0.0),
      kaField<&Impl::m_block, 343, KaDbDwgOp::kHardPointerId>("block", nullptr, {}, kSkip),
      colorStep<&Impl::m_blockColor, 94>("block colour"),
      kaField<&Impl::m_blockScaleX, 47, KaDbDwgOp::kDouble>("block x scale", 1.0),
      kaField<&Impl::m_blockScaleY, 49, KaDbDwgOp::kDouble>("block y scale", 1.0),
      kaField<&Impl::m_blockScaleZ, 140, KaDbDwgOp::kDouble>("block z scale", 1.0),
      kaField<&Impl::m_blockScaleOn, 293, KaDbDwgOp::kBool>("block scale on", true),
      kaField<&Impl::m_blockRotation, 141, KaDbDwgOp::kDouble>("block rotation", 0.0),
      kaField<&Impl::m_blockRotationOn, 294, KaDbDwgOp::kBool>("block rotation on", true),
      kaField<&Impl::m_blockConnection, 177, KaDbDwgOp::kInt16>("block connection", 0),
      kaField<&Impl::m_scale, 142, KaDbDwgOp::kDouble>("scale", 1.0),
      kaField<&Impl::m_propChanged, 295, KaDbDwgOp::kBool>("property changed", false),
      kaField<&Impl::m_annotative, 296, KaDbDwgOp::kBool>("annotative", false),
      kaField<&Impl::m_breakSize, 143, KaDbDwgOp::kDouble>("break size", 0.125),
      kaField<&Impl::m_attachmentDirection, 271, KaDbDwgOp::kInt16>("attachment direction", 0, kFrom2010),
      kaField<&Impl::m_bottomAttachment, 272, KaDbDwgOp::kInt16>("bottom attachment", 9, kFrom2010),
      kaField<&Impl::m_topAttachment, 273, KaDbDwgOp::kInt16>("top attachment", 9, kFrom2010),
      kaField<&Impl::m_extendToText, 298, KaDbDwgOp::kBool>("extend leader to text", false, kFrom2013));
  // Checks the table while compiling, so an unsound description stops the build instead of
  // damaging a drawing.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbMLeaderStyle, KaDbObject, L"AcDbMLeaderStyle", L"MLEADERSTYLE", KaDb::kDHL_2007, 0,
                             4095, L"ACDB_MLEADERSTYLE_CLASS")

KaDbMLeaderStyleImpl* KaDbMLeaderStyleImpl::getImpl(const KaDbMLeaderStyle* pObject)
{
  // The cast relies on the constructor, which hands the base class a KaDbMLeaderStyleImpl.
  return static_cast<KaDbMLeaderStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbMLeaderStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // Hands the group on to the shared reader, with the class as template argument so that the step
  // table above applies.
  return kaEntityDxfReadData<KaDbMLeaderStyle>(this, pFiler, groupCode, pData);
}

bool KaDbMLeaderStyleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // The codes are those given to colorStep() in the table: 91 leader, 93 text, 94 block. A new
  // colour needs an entry in both places.
  KaCmColor* pColor = groupCode == 91 ? &m_leaderColor
                      : groupCode == 93 ? &m_textColor
                      : groupCode == 94 ? &m_blockColor
                                        : nullptr;
  // False is returned before anything is read from the filer, so the group's value is still there
  // for the caller.
  if (!pColor)
    return false;
  // Undoes the cast of dxfOutColor(): -1056964608 becomes 0xC1000000 again, with the colour method
  // back in the top byte.
  pColor->setColor(static_cast<KaUInt32>(pFiler->rdInt32()));
  return true;
}

namespace
{
constexpr const wchar_t* kName = L"MLEADERSTYLE";

// Checks a number that stands for a choice against an inclusive range. The finding is reported
// whether or not errors are being fixed; the value changes only when they are. A content type of 7
// against [0, 3] is reported and, when fixing, set to 2. The value comes in by reference, so the
// repair lands in the style's member.
void auditChoice(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* what, KaInt16& value, int low,
                 int high, KaInt16 replacement)
{
  if (value >= low && value <= high)
    return;
  kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"%ls %d", what, int(value)),
                       KaString().format(L"not in [%d, %d]", low, high), KaString().format(L"set to %d", int(replacement)));
  if (pAudit->fixErrors())
    value = replacement;
}
} // namespace

void KaDbMLeaderStyleImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const KaDbObjectId id = m_id;
  // A finite bound for values without a natural limit. It lies below the largest double, about
  // 1.8e308, so infinity falls outside it.
  constexpr double kBig = 1e300;
  // The last argument of each call repeats the member's default from the step table, so a repaired
  // field matches a new style. A default changed in one place has to be changed in the other.
  auditChoice(pAudit, id, L"content type", m_contentType, 0, 3, 2);
  auditChoice(pAudit, id, L"multileader draw order", m_drawMLeaderOrder, 0, 1, 1);
  auditChoice(pAudit, id, L"leader draw order", m_drawLeaderOrder, 0, 1, 0);
  auditChoice(pAudit, id, L"leader type", m_leaderType, 0, 2, 1);
  auditChoice(pAudit, id, L"left attachment", m_leftAttachment, 0, 10, 1);
  auditChoice(pAudit, id, L"right attachment", m_rightAttachment, 0, 10, 1);
  auditChoice(pAudit, id, L"text angle", m_textAngle, 0, 2, 1);
  auditChoice(pAudit, id, L"text alignment", m_textAlignment, 0, 2, 0);
  auditChoice(pAudit, id, L"block connection", m_blockConnection, 0, 1, 0);
  auditChoice(pAudit, id, L"attachment direction", m_attachmentDirection, 0, 1, 0);
  // The vertical attachments have just two values, 9 and 10, unlike left and right, which run from
  // 0 to 10.
  auditChoice(pAudit, id, L"bottom attachment", m_bottomAttachment, 9, 10, 9);
  auditChoice(pAudit, id, L"top attachment", m_topAttachment, 9, 10, 9);
  // The same rule as setMaxLeaderSegmentsPoints(): 0 passes, and so does 2 or more. A line of one
  // point has no segment, so 1 is reported like a negative number.
  if (m_maxPoints < 0 || m_maxPoints == 1)
  {
    kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"maximum leader points %d", int(m_maxPoints)),
                         KaString(L"neither 0 nor at least 2"), KaString(L"set to 2"));
    if (pAudit->fixErrors())
      m_maxPoints = 2;
  }
  // The bounds match those of setLeaderLineWeight(). The negative end belongs to the special
  // weights, such as -2 for by block.
  if (m_leaderWeight < -3 || m_leaderWeight > 211)
  {
    kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"leader lineweight %d", int(m_leaderWeight)),
                         KaString(L"not in [-3, 211]"), KaString(L"set to -2 (by block)"));
    if (pAudit->fixErrors())
      m_leaderWeight = -2;
  }
  // The angles may have either sign, so the range runs both ways.
  kaEntityAuditReal(pAudit, id, kName, L"first segment angle", m_firstAngle, -kBig, kBig, 0.0);
  kaEntityAuditReal(pAudit, id, kName, L"second segment angle", m_secondAngle, -kBig, kBig, 0.0);
  // Lengths and sizes start at 0.0; a gap of -1.0 is reported and replaced by 0.09, the default.
  kaEntityAuditReal(pAudit, id, kName, L"landing gap", m_landingGap, 0.0, kBig, 0.09);
  kaEntityAuditReal(pAudit, id, kName, L"dogleg length", m_doglegLength, 0.0, kBig, 0.36);
  kaEntityAuditReal(pAudit, id, kName, L"arrow size", m_arrowSize, 0.0, kBig, 0.18);
  kaEntityAuditReal(pAudit, id, kName, L"text height", m_textHeight, 0.0, kBig, 0.18);
  kaEntityAuditReal(pAudit, id, kName, L"align space", m_alignSpace, 0.0, kBig, 0.0);
  // Block scales may be negative, which mirrors the block, so their range is not cut off at zero.
  kaEntityAuditReal(pAudit, id, kName, L"block x scale", m_blockScaleX, -kBig, kBig, 1.0);
  kaEntityAuditReal(pAudit, id, kName, L"block y scale", m_blockScaleY, -kBig, kBig, 1.0);
  kaEntityAuditReal(pAudit, id, kName, L"block z scale", m_blockScaleZ, -kBig, kBig, 1.0);
  kaEntityAuditReal(pAudit, id, kName, L"block rotation", m_blockRotation, -kBig, kBig, 0.0);
  kaEntityAuditReal(pAudit, id, kName, L"scale", m_scale, 0.0, kBig, 1.0);
  kaEntityAuditReal(pAudit, id, kName, L"break size", m_breakSize, 0.0, kBig, 0.125);
}

KaDbMLeaderStyle::KaDbMLeaderStyle() : KaDbObject(new KaDbMLeaderStyleImpl)
{
  Impl* p = Impl::getImpl(this);
  // Loads the defaults held in the step table, so that a new style and the table cannot drift
  // apart.
  kadbDescribedDefaults<KaDbMLeaderStyle>(*p);
  // Has to follow the defaults: the table gives the colours none, and by block is what a new style
  // starts with.
  for (KaCmColor* pColor : {&p->m_leaderColor, &p->m_textColor, &p->m_blockColor})
    pColor->setColorMethod(KaCmEntityColor::kByBlock);
}

KaResult KaDbMLeaderStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  // Walks the step table, so a new field is filed by adding a step and not by changing this method
  // or its three siblings.
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbMLeaderStyle::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbMLeaderStyle::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbMLeaderStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// Resets the whole style to the standard one and then adjusts it. The order matters: the defaults
// overwrite the described members, so anything set before them would be lost.
void KaDbMLeaderStyle::initMLeaderStyle(int measurement)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  kadbDescribedDefaults<KaDbMLeaderStyle>(*p);
  for (KaCmColor* pColor : {&p->m_leaderColor, &p->m_textColor, &p->m_blockColor})
    *pColor = KaCmColor(KaCmEntityColor::kByBlock);
  p->m_description = KaString(L"Standard");
  // Measurement 1 swaps in larger sizes, such as a text height of 4.0 in place of 0.18. Any other
  // value keeps the sizes of the step table.
  if (measurement == 1)
  {
    p->m_landingGap = 2.0;
    p->m_doglegLength = 8.0;
    p->m_arrowSize = 4.0;
    p->m_textHeight = 4.0;
    p->m_alignSpace = 4.0;
    p->m_breakSize = 3.75;
  }
  // Cleared before the lookup, so that a style without a database, or one whose tables cannot be
  // opened, does not keep references from before the reset.
  p->m_textStyle = KaDbObjectId();
  p->m_leaderLinetype = KaDbObjectId();
  if (KaDbDatabase* pDb = database())
  {
    // The two lookups share one try block, text style first: if opening the linetypes throws, the
    // text style already found is kept.
    try
    {
      KaDbSymbolTablePtr pStyles = KaDbSymbolTable::cast(pDb->getTextStyleTableId().openObject(KaDb::kForRead).get());
      if (!pStyles.isNull())
        p->m_textStyle = pStyles->getAt(L"Standard");
      KaDbSymbolTablePtr pLinetypes = KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
      if (!pLinetypes.isNull())
        p->m_leaderLinetype = pLinetypes->getAt(L"ByBlock");
    }
    catch (const KaError&)
    {
      // A drawing without its tables yet: the references stay null, as the audit of the drawing expects.
    }
  }
}

// The style does not store its name. It is the key under which the owning dictionary holds the
// object, so renaming is a matter for the dictionary. A style without an owner, or with an owner
// that is no dictionary, gives an empty string.
KaString KaDbMLeaderStyle::getName() const
{
  assertReadEnabled();
  const KaDbObjectId owner = ownerId();
  if (owner.isNull())
    return KaString();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(owner.openObject(KaDb::kForRead).get());
  return pDict.isNull() ? KaString() : pDict->nameAt(objectId());
}

namespace
{
// Needed beside the range tests of the setters: NaN fails value >= 0.0 by itself, but positive
// infinity passes it.
bool isReal(double v)
{
  return std::isfinite(v);
}
} // namespace

// Shorthands that fill in the class name; they are undefined again after the list. The plain form
// has no condition, for members where any value of the type will do.
#define KA_MLS_PLAIN(...) KA_DEFINE_PLAIN_MEMBER(KaDbMLeaderStyle, __VA_ARGS__)
// The checked form also names the type the member is stored in and ends with a condition on the
// new value, which the condition calls value.
#define KA_MLS_CHECKED(...) KA_DEFINE_CHECKED_MEMBER(KaDbMLeaderStyle, __VA_ARGS__)

// The conditions for leader points and lineweight repeat limits of audit(), so a change to one
// belongs in the other; otherwise a value accepted here would be reported there. Enumerations are
// tested by range or value because a caller can cast any integer to them.
KA_MLS_PLAIN(KaString, description, setDescription, m_description)
KA_MLS_CHECKED(KaDbMLeaderStyle::ContentType, contentType, setContentType, m_contentType, KaInt16,
               value >= kNoneContent && value <= kToleranceContent)
KA_MLS_CHECKED(KaDbMLeaderStyle::DrawOrderType, drawMLeaderOrderType, setDrawMLeaderOrderType, m_drawMLeaderOrder,
               KaInt16, value == kDrawContentFirst || value == kDrawLeaderFirst)
KA_MLS_CHECKED(KaDbMLeaderStyle::LeaderDrawOrderType, drawLeaderOrderType, setDrawLeaderOrderType, m_drawLeaderOrder,
               KaInt16, value == kDrawLeaderHeadFirst || value == kDrawLeaderTailFirst)
KA_MLS_CHECKED(int, maxLeaderSegmentsPoints, setMaxLeaderSegmentsPoints, m_maxPoints, KaInt32, value == 0 || value >= 2)
KA_MLS_CHECKED(double, firstSegmentAngleConstraint, setFirstSegmentAngleConstraint, m_firstAngle, double, isReal(value))
KA_MLS_CHECKED(double, secondSegmentAngleConstraint, setSecondSegmentAngleConstraint, m_secondAngle, double,
               isReal(value))
KA_MLS_CHECKED(KaDbMLeaderStyle::LeaderType, leaderLineType, setLeaderLineType, m_leaderType, KaInt16,
               value >= kInVisibleLeader && value <= kSplineLeader)
KA_MLS_PLAIN(KaCmColor, leaderLineColor, setLeaderLineColor, m_leaderColor)
KA_MLS_PLAIN(KaDbObjectId, leaderLineTypeId, setLeaderLineTypeId, m_leaderLinetype)
KA_MLS_CHECKED(int, leaderLineWeight, setLeaderLineWeight, m_leaderWeight, KaInt32, value >= -3 && value <= 211)
KA_MLS_PLAIN(bool, enableLanding, setEnableLanding, m_landing)
KA_MLS_CHECKED(double, landingGap, setLandingGap, m_landingGap, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(bool, enableDogleg, setEnableDogleg, m_dogleg)
KA_MLS_CHECKED(double, doglegLength, setDoglegLength, m_doglegLength, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(KaDbObjectId, arrowSymbolId, setArrowSymbolId, m_arrow)
KA_MLS_CHECKED(double, arrowSize, setArrowSize, m_arrowSize, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(KaString, defaultMText, setDefaultMText, m_defaultText)
KA_MLS_PLAIN(KaDbObjectId, textStyleId, setTextStyleId, m_textStyle)
KA_MLS_CHECKED(KaDbMLeaderStyle::TextAttachmentDirection, textAttachmentDirection, setTextAttachmentDirection,
               m_attachmentDirection, KaInt16, value == kAttachmentHorizontal || value == kAttachmentVertical)
KA_MLS_CHECKED(KaDbMLeaderStyle::TextAngleType, textAngleType, setTextAngleType, m_textAngle, KaInt16,
               value >= kInsertAngle && value <= kAlwaysRightReadingAngle)
KA_MLS_CHECKED(KaDbMLeaderStyle::TextAlignmentType, textAlignmentType, setTextAlignmentType, m_textAlignment, KaInt16,
               value >= kLeftAlignment && value <= kRightAlignment)
KA_MLS_PLAIN(bool, textAlignAlwaysLeft, setTextAlignAlwaysLeft, m_alignLeft)
KA_MLS_PLAIN(KaCmColor, textColor, setTextColor, m_textColor)
KA_MLS_CHECKED(double, textHeight, setTextHeight, m_textHeight, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(bool, enableFrameText, setEnableFrameText, m_frameText)
KA_MLS_CHECKED(double, alignSpace, setAlignSpace, m_alignSpace, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(bool, extendLeaderToText, setExtendLeaderToText, m_extendToText)
KA_MLS_PLAIN(KaDbObjectId, blockId, setBlockId, m_block)
KA_MLS_PLAIN(KaCmColor, blockColor, setBlockColor, m_blockColor)
KA_MLS_PLAIN(bool, enableBlockScale, setEnableBlockScale, m_blockScaleOn)
KA_MLS_CHECKED(double, blockRotation, setBlockRotation, m_blockRotation, double, isReal(value))
KA_MLS_PLAIN(bool, enableBlockRotation, setEnableBlockRotation, m_blockRotationOn)
KA_MLS_CHECKED(KaDbMLeaderStyle::BlockConnectionType, blockConnectionType, setBlockConnectionType, m_blockConnection,
               KaInt16, value == kConnectExtents || value == kConnectBase)
KA_MLS_CHECKED(double, scale, setScale, m_scale, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(bool, annotative, setAnnotative, m_annotative)
KA_MLS_CHECKED(double, breakSize, setBreakSize, m_breakSize, double, isReal(value) && value >= 0.0)
KA_MLS_PLAIN(bool, overwritePropChanged, setOverwritePropChanged, m_propChanged)

#undef KA_MLS_PLAIN
#undef KA_MLS_CHECKED

KaDbMLeaderStyle::TextAttachmentType KaDbMLeaderStyle::textAttachmentType(bool right) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // Left and right are separate members, since the text may attach differently depending on the
  // side of the leader it is on.
  return static_cast<TextAttachmentType>(right ? p->m_rightAttachment : p->m_leftAttachment);
}

KaResult KaDbMLeaderStyle::setTextAttachmentType(TextAttachmentType type, bool right)
{
  // Tested before write access is asserted, so a refused type leaves the style untouched. The test
  // relies on the enumerators from the first to the last named here being consecutive.
  if (type < kAttachmentTopOfTop || type > kAttachmentLinedCenter)
    return eInvalidInput;
  assertWriteEnabled();
  // The conditional below yields the member itself and not a copy, so the assignment changes just
  // the side asked for.
  Impl* p = Impl::getImpl(this);
  (right ? p->m_rightAttachment : p->m_leftAttachment) = static_cast<KaInt16>(type);
  return eOk;
}

KaDbMLeaderStyle::TextAttachmentType KaDbMLeaderStyle::textVerticalAttachmentType(bool top) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // Kept apart from left and right: these two members serve vertical attachment and are filed from
  // 2010 on.
  return static_cast<TextAttachmentType>(top ? p->m_topAttachment : p->m_bottomAttachment);
}

KaResult KaDbMLeaderStyle::setTextVerticalAttachmentType(TextAttachmentType type, bool top)
{
  // Just the two centre types fit above or below the text, so the other attachment types are
  // refused here although setTextAttachmentType() takes them.
  if (type != kAttachmentCenter && type != kAttachmentLinedCenter)
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  (top ? p->m_topAttachment : p->m_bottomAttachment) = static_cast<KaInt16>(type);
  return eOk;
}

KaGeScale3d KaDbMLeaderStyle::blockScale() const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // The factors are stored as three numbers because each is filed under its own group code; they
  // are joined here.
  return KaGeScale3d(p->m_blockScaleX, p->m_blockScaleY, p->m_blockScaleZ);
}

KaResult KaDbMLeaderStyle::setBlockScale(const KaGeScale3d& scale)
{
  // The three factors are checked before the first is stored, so a refused scale never leaves the
  // style half changed. Zero would flatten the block, while a negative factor mirrors it: (1, -1,
  // 1) is accepted and (1, 0, 1) refused.
  if (!isReal(scale.sx) || !isReal(scale.sy) || !isReal(scale.sz) || scale.sx == 0.0 || scale.sy == 0.0 ||
      scale.sz == 0.0)
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  p->m_blockScaleX = scale.sx;
  p->m_blockScaleY = scale.sy;
  p->m_blockScaleZ = scale.sz;
  return eOk;
}
