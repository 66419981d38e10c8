#ifndef KA_DB_ATTRIBUTE_H
#define KA_DB_ATTRIBUTE_H

#include "KaDbText.h"

class KaDbMText;
class KaDbAttributeDefinition;
class KaDbBlockReference;

// An attribute of an insert: a text with a tag, owned by the insert whose SEQEND closes its list.
// Flags: invisible, constant, verifiable, preset. A multiline attribute of a newer file keeps its
// multiline part as read and writes it back where the version can hold it; older versions get the
// single-line text, named in the log.
class KaDbAttribute : public KaDbText
{
public:
  KA_DECLARE_MEMBERS(KaDbAttribute);

  KaDbAttribute();

  KaString tag() const;
  // Refused: an empty tag or one with spaces.
  KaResult setTag(const KaString& tag);
  bool isInvisible() const;
  void setInvisible(bool on);
  bool isConstant() const;
  void setConstant(bool on);
  bool isVerifiable() const;
  void setVerifiable(bool on);
  bool isPreset() const;
  void setPreset(bool on);
  KaInt16 fieldLength() const;
  KaResult setFieldLength(KaInt16 length);
  bool lockPositionInBlock() const;
  void setLockPositionInBlock(bool on);
  bool isMTextAttribute() const;
  // The multiline part as an MTEXT (null for a single-line attribute); setting one makes the attribute
  // multiline, its single line the MTEXT's text; null makes it single-line.
  KaSmartPtr<KaDbMText> getMTextAttribute() const;
  void setMTextAttribute(const KaDbMText* pMText);
  // The definition's text, tag, flags, multiline part and properties, placed by the insert's transform.
  KaResult setAttributeFromBlock(const KaDbAttributeDefinition* pDefinition, const KaGeMatrix3d& blockTransform);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;

  KA_ENTITY_DECLARE_FILING;

protected:
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbAttributePtr = KaSmartPtr<KaDbAttribute>;

// An attribute for each definition of the insert's block that is not constant, in the block's order;
// the number made. 5 for an insert that is not in a database or has attributes already.
KaResult kadbAppendAttributesFromBlock(KaDbBlockReference* pReference, int* pCount = nullptr);

#endif
