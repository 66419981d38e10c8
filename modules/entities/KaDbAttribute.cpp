/*
 * Implements the attribute of an insert as a text whose record also holds tag, flags, field
 * length, position lock and multiline part. Accessors, filing and transforms all work on that one
 * record. A step table drives DWG and the newer DXF, while R12 DXF goes through functions of its
 * own. The last function walks a block's definitions, fills an attribute from each suitable one
 * with setAttributeFromBlock and appends it to the insert.
 */
#include "KaDbAttribute.h"
#include "KaDbAttributeImpl.h"

#include "KaDbAttributeDefinition.h"
#include "KaDbAttributeDefinitionImpl.h"
#include "KaDbAttributeFilingSteps.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbMText.h"
#include "KaDbDescribedFiling.h"

namespace
{
using Impl = KaDbAttributeImpl;
} // namespace

// DXF: the text's groups (its vertical mode given here as 74), then under our marker the version
// (2010 on), the tag, flags and field length, the vertical mode, the position lock (2007 on)
// and the multiline part (2007 on). DWG: after the text's body the version (2010 on), the kind (2018
// on), tag, field length, flags and the position lock (2007 on).
template <>
struct KaDbClassDescription<KaDbAttribute>
{
  using Base = KaDbText;
  using Impl = KaDbAttributeImpl;
  using ImplBase = KaDbTextImpl;
  static constexpr bool kDxfReadApart = true;
  // The two formats order the same values differently, so they are split: the fields marked kNone
  // serve DXF, and the last step files them for DWG in one go. DXF thus has tag, flags, length,
  // and DWG tag, length, flags. A new value needs a place in both halves.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbAttribute"),
      kaCustom<KaDbAttribute>("version", nullptr, nullptr, nullptr,
                       kaAttributeDxfOut<KaDbAttribute, &KaDbAttributeTextImpl::dxfOutVersion>, kaFrom(KaDb::kDHL_2010)),
      kaField<&Impl::m_tag, 2, KaDbDwgOp::kNone>("tag"),
      kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags"),
      kaField<&Impl::m_fieldLength, 73, KaDbDwgOp::kNone>("field length", 0, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDbAttribute>("vertical mode, position lock, multiline part", nullptr, nullptr, nullptr,
                       kaAttributeDxfOut<KaDbAttribute, &KaDbAttributeTextImpl::dxfOutTail>),
      kaCustom<KaDbAttribute>("attribute", kaAttributeDwgIn<KaDbAttribute>, kaAttributeDwgOut<KaDbAttribute>, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbEntityMembers.h"

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbAttribute, KaDbText, 2, L"AcDbAttribute", L"ATTRIB")

KaDbAttributeImpl* KaDbAttributeImpl::getImpl(const KaDbAttribute* pObject)
{
  // Unchecked cast, right as long as the constructor installs this record type.
  return static_cast<KaDbAttributeImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAttributeImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbAttribute>(this, pFiler, groupCode, pData);
}

KaResult KaDbAttribute::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbAttribute::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbAttribute::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // Works on the record before any group is read, so it has to stay ahead of the described read.
  kaAttributeStartDxfRead(Impl::getImpl(this));
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbAttribute::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbAttribute::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kaAttributeDxfInR12(this, pFiler);
}

void KaDbAttribute::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kaAttributeDxfOutR12(this, pFiler);
}

// The text base gets the attribute's larger record in place of its own. That record derives from
// the text's, so the inherited text methods work on the same object.
KaDbAttribute::KaDbAttribute() : KaDbText(new Impl)
{
  kadbDescribedDefaults<KaDbAttribute>(*Impl::getImpl(this));
}

KaString KaDbAttribute::tag() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_tag;
}

KaResult KaDbAttribute::setTag(const KaString& tag)
{
  // Tested before the write check, so a refused tag leaves the object untouched. For "ROOM NO"
  // find gives 4; a leading space gives 0, which is why the test is >= 0 and not > 0.
  if (tag.isEmpty() || tag.find(L' ') >= 0)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_tag = tag;
  return eOk;
}

bool KaDbAttribute::isInvisible() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kInvisible);
}

void KaDbAttribute::setInvisible(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kInvisible, on);
}

bool KaDbAttribute::isConstant() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kConstant);
}

void KaDbAttribute::setConstant(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kConstant, on);
}

bool KaDbAttribute::isVerifiable() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kVerifiable);
}

void KaDbAttribute::setVerifiable(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kVerifiable, on);
}

bool KaDbAttribute::isPreset() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->flag(Impl::kPreset);
}

void KaDbAttribute::setPreset(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kPreset, on);
}

KaInt16 KaDbAttribute::fieldLength() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_fieldLength;
}

KaResult KaDbAttribute::setFieldLength(KaInt16 length)
{
  // Zero is accepted; -1 is refused before anything is changed.
  if (length < 0)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_fieldLength = length;
  return eOk;
}

bool KaDbAttribute::lockPositionInBlock() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_lockPosition;
}

void KaDbAttribute::setLockPositionInBlock(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_lockPosition = on;
}

bool KaDbAttribute::isMTextAttribute() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isMultiline();
}

KaResult KaDbAttribute::subTransformBy(const KaGeMatrix3d& xform)
{
  const KaResult res = KaDbText::subTransformBy(xform);
  // The multiline part follows only when the text itself took the matrix, so a refused transform
  // does not pull the two apart.
  if (res == eOk)
    Impl::getImpl(this)->transformEmbedded(xform);
  return res;
}

KaSmartPtr<KaDbMText> KaDbAttribute::getMTextAttribute() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->multilineAsMText(this);
}

void KaDbAttribute::setMTextAttribute(const KaDbMText* pMText)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setMultilineFromMText(pMText);
}

// Works in three steps whose order matters: properties, then text, then placement. The copied text
// still lies in the block's coordinates, so the transform comes last; done earlier, its result
// would be overwritten by the copy.
KaResult KaDbAttribute::setAttributeFromBlock(const KaDbAttributeDefinition* pDefinition, const KaGeMatrix3d& blockTransform)
{
  if (!pDefinition)
    return eNullObjectPointer;
  assertWriteEnabled();
  // Properties such as the layer refer to objects of one database. They are taken over when the
  // attribute is in no database yet or in the definition's own; with a definition from another
  // drawing they stay as they are, and the text is still copied.
  if (pDefinition->database() && (!database() || pDefinition->database() == database()))
    setPropertiesFrom(pDefinition, false);
  Impl::getImpl(this)->copyAttributeText(*KaDbAttributeDefinitionImpl::getImpl(pDefinition));
  return transformBy(blockTransform);
}

// The count is zeroed at the start and set at the end, so it reads 0 after any failure. A failure
// midway returns at once, and attributes appended before it stay on the insert.
KaResult kadbAppendAttributesFromBlock(KaDbBlockReference* pReference, int* pCount)
{
  if (pCount)
    *pCount = 0;
  if (!pReference || !pReference->database() || pReference->objectId().isNull())
    return eInvalidInput;
  // Keeps a repeated call from doubling the set: once attributes have been made, the next call is
  // refused.
  if (!pReference->attributeIterator()->done())
    return eInvalidInput;
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return eInvalidInput;
  // Taken once, since all attributes of the insert share the same placement.
  const KaGeMatrix3d placement = pReference->blockTransform();
  int made = 0;
  for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get()); !it->done(); it->step())
  {
    KaDbAttributeDefinitionPtr pDefinition = KaDbAttributeDefinition::cast(it->objectId().openObject(KaDb::kForRead).get());
    // Other entities of the block cast to null and are passed over. A block with a line, one
    // constant definition and two others thus yields two attributes.
    if (pDefinition.isNull() || pDefinition->isConstant())
      continue;
    KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
    // Filled before it is appended: the new attribute is in no database yet, so the definition's
    // properties are copied along with the text.
    const KaResult res = pAttribute->setAttributeFromBlock(pDefinition.get(), placement);
    if (res != eOk)
      return res;
    pReference->appendAttribute(pAttribute.get());
    ++made;
  }
  if (pCount)
    *pCount = made;
  return eOk;
}
