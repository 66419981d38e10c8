#ifndef KA_DB_ATTRIBUTE_DEFINITION_H
#define KA_DB_ATTRIBUTE_DEFINITION_H

#include "KaDbText.h"

class KaDbMText;

// An attribute definition of a block: the tag, prompt and default text the inserts' attributes start from.
// Flags: invisible, constant, verifiable, preset. A multiline attribute of a newer file keeps its
// multiline part as read and writes it back where the version can hold it; older versions get the
// single-line text, named in the log.
class KaDbAttributeDefinition : public KaDbText
{
public:
  KA_DECLARE_MEMBERS(KaDbAttributeDefinition);

  KaDbAttributeDefinition();

  KaString tag() const;
  // Refused: an empty tag or one with spaces.
  KaResult setTag(const KaString& tag);
  KaString prompt() const;
  void setPrompt(const KaString& prompt);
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
  // The multiline part as an MTEXT (null for a single-line definition); null makes it single-line.
  KaSmartPtr<KaDbMText> getMTextAttributeDefinition() const;
  void setMTextAttributeDefinition(const KaDbMText* pMText);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbAttributeDefinitionPtr = KaSmartPtr<KaDbAttributeDefinition>;

#endif
