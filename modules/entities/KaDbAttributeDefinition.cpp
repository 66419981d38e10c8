/*
 * Implements the definition from which the attributes of inserts are made: a text with a tag,
 * flags, field length, position lock and multiline part, plus a prompt of its own. Most of the
 * filing is shared with KaDbAttribute through templates and a common text record. The code here
 * adds the prompt, as group 3 in DXF and as a closing part in DWG. Setters check their input
 * first, then the write access, and then change the record.
 */
#include "KaDbAttributeDefinition.h"
#include "KaDbAttributeDefinitionImpl.h"

#include "KaDbAttributeFilingSteps.h"
#include "KaDbMText.h"
#include "KaDbDescribedFiling.h"

namespace
{
using Impl = KaDbAttributeDefinitionImpl;
// Declared ahead because the step table below takes their addresses. The bodies follow further
// down, where the unnamed namespace is opened again; within one source file it is the same
// namespace.
KaResult dwgInDefinition(KaDbAttributeDefinition* pObject, KaDbDwgFiler* pFiler);
void dwgOutDefinition(const KaDbAttributeDefinition* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the text's groups (its vertical mode given here as 74), then under our marker the version
// (2010 on), the prompt, the tag, flags and field length, the vertical mode, the position lock (2007 on)
// and the multiline part (2007 on). DWG: after the text's body the version (2010 on), the kind (2018
// on), tag, field length, flags and the position lock (2007 on); then the version again (2010 on) and the prompt.
template <>
struct KaDbClassDescription<KaDbAttributeDefinition>
{
  using Base = KaDbText;
  using Impl = KaDbAttributeDefinitionImpl;
  using ImplBase = KaDbTextImpl;
  static constexpr bool kDxfReadApart = true;
  // The prompt changes place with the format: in DXF it comes before the tag, in DWG after all the
  // attribute's values, through the "definition" step. That step must stay behind "attribute", or
  // the DWG reader would take the attribute's bytes for the prompt.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbAttributeDefinition"),
      kaCustom<KaDbAttributeDefinition>("version", nullptr, nullptr, nullptr,
                       kaAttributeDxfOut<KaDbAttributeDefinition, &KaDbAttributeTextImpl::dxfOutVersion>, kaFrom(KaDb::kDHL_2010)),
      kaField<&Impl::m_prompt, 3, KaDbDwgOp::kNone>("prompt"),
      kaField<&Impl::m_tag, 2, KaDbDwgOp::kNone>("tag"),
      kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags"),
      kaField<&Impl::m_fieldLength, 73, KaDbDwgOp::kNone>("field length", 0, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDbAttributeDefinition>("vertical mode, position lock, multiline part", nullptr, nullptr, nullptr,
                       kaAttributeDxfOut<KaDbAttributeDefinition, &KaDbAttributeTextImpl::dxfOutTail>),
      kaCustom<KaDbAttributeDefinition>("attribute", kaAttributeDwgIn<KaDbAttributeDefinition>, kaAttributeDwgOut<KaDbAttributeDefinition>, nullptr, nullptr),
      kaCustom<KaDbAttributeDefinition>("definition", dwgInDefinition, dwgOutDefinition, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbEntityMembers.h"

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbAttributeDefinition, KaDbText, 3, L"AcDbAttributeDefinition", L"ATTDEF")

KaDbAttributeDefinitionImpl* KaDbAttributeDefinitionImpl::getImpl(const KaDbAttributeDefinition* pObject)
{
  // Unchecked cast that relies on the constructor having installed this record type.
  return static_cast<KaDbAttributeDefinitionImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAttributeDefinitionImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbAttributeDefinition>(this, pFiler, groupCode, pData);
}

KaResult KaDbAttributeDefinition::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbAttributeDefinition::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbAttributeDefinition::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // Has to run before the first group is read, as it works on the record that the read then fills.
  kaAttributeStartDxfRead(Impl::getImpl(this));
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbAttributeDefinition::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbAttributeDefinition::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // R12 goes round the step table, so a value added to the table does not reach R12 files by
  // itself.
  return kaAttributeDxfInR12(this, pFiler);
}

void KaDbAttributeDefinition::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kaAttributeDxfOutR12(this, pFiler);
}

// The base receives the definition's own record, which extends the text's, so text methods and the
// ones here share one object. The defaults go in once that record exists.
KaDbAttributeDefinition::KaDbAttributeDefinition() : KaDbText(new Impl)
{
  kadbDescribedDefaults<KaDbAttributeDefinition>(*Impl::getImpl(this));
}

KaString KaDbAttributeDefinition::tag() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_tag;
}

KaResult KaDbAttributeDefinition::setTag(const KaString& tag)
{
  // The same rule as for an attribute's tag, so that a tag copied to an attribute is one its own
  // setter would accept. "PART NO" is refused, "PART_NO" is taken.
  if (tag.isEmpty() || tag.find(L' ') >= 0)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_tag = tag;
  return eOk;
}

bool KaDbAttributeDefinition::isInvisible() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kInvisible);
}

void KaDbAttributeDefinition::setInvisible(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kInvisible, on);
}

// This also decides whether inserts get an attribute: kadbAppendAttributesFromBlock passes over
// constant definitions.
bool KaDbAttributeDefinition::isConstant() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kConstant);
}

void KaDbAttributeDefinition::setConstant(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kConstant, on);
}

bool KaDbAttributeDefinition::isVerifiable() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kVerifiable);
}

void KaDbAttributeDefinition::setVerifiable(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kVerifiable, on);
}

bool KaDbAttributeDefinition::isPreset() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kPreset);
}

void KaDbAttributeDefinition::setPreset(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kPreset, on);
}

KaInt16 KaDbAttributeDefinition::fieldLength() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_fieldLength;
}

KaResult KaDbAttributeDefinition::setFieldLength(KaInt16 length)
{
  // A negative length is turned away before the write check, and the old length stays; zero is
  // allowed.
  if (length < 0)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_fieldLength = length;
  return eOk;
}

bool KaDbAttributeDefinition::lockPositionInBlock() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_lockPosition;
}

void KaDbAttributeDefinition::setLockPositionInBlock(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_lockPosition = on;
}

bool KaDbAttributeDefinition::isMTextAttribute() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isMultiline();
}

KaResult KaDbAttributeDefinition::subTransformBy(const KaGeMatrix3d& xform)
{
  const KaResult res = KaDbText::subTransformBy(xform);
  // On failure the multiline part keeps its place together with the text, and the base's result is
  // handed on as it is.
  if (res == eOk)
    Impl::getImpl(this)->transformEmbedded(xform);
  return res;
}

KaString KaDbAttributeDefinition::prompt() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_prompt;
}

// Unlike the tag, the prompt may be empty or contain spaces, so there is nothing to refuse and no
// result to return.
void KaDbAttributeDefinition::setPrompt(const KaString& prompt)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_prompt = prompt;
}

// Takes group 3 for the prompt and leaves every other code to the record shared with attributes.
// The test comes first, so a 3 does not reach the shared reader; true tells the caller that the
// group was used.
bool KaDbAttributeDefinitionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode != 3)
    return KaDbAttributeTextImpl::dxfReadOwn(pFiler, groupCode);
  m_prompt = pFiler->rdString();
  return true;
}

namespace
{
KaResult dwgInDefinition(KaDbAttributeDefinition* pObject, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  // Files before 2010 have no version byte here and begin straight with the prompt. Reading one
  // anyway would eat the first byte of the string and garble it; the version in the record is then
  // left as it was.
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    p->m_definitionVersion = pFiler->rdUInt8();
  p->m_prompt = pFiler->rdString();
  return eOk;
}

void dwgOutDefinition(const KaDbAttributeDefinition* pObject, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  // Must be the same test as in dwgInDefinition. For a 2007 target the prompt alone is written,
  // for 2010 the version byte and then the prompt.
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    pFiler->wrUInt8(p->m_definitionVersion);
  pFiler->wrString(p->m_prompt);
}
} // namespace

// Uses the same record method as KaDbAttribute::getMTextAttribute, so a change there affects
// definitions and attributes alike.
KaSmartPtr<KaDbMText> KaDbAttributeDefinition::getMTextAttributeDefinition() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->multilineAsMText(this);
}

void KaDbAttributeDefinition::setMTextAttributeDefinition(const KaDbMText* pMText)
{
  assertWriteEnabled();
  // Null is passed on without a check, because it is a valid request: it makes the definition
  // single-line again.
  Impl::getImpl(this)->setMultilineFromMText(pMText);
}
