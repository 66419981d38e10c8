#ifndef KA_ERROR_DUPLICATE_RECORD_NAME_H
#define KA_ERROR_DUPLICATE_RECORD_NAME_H

#include "KaDbObjectId.h"
#include "KaError.h"

// 104 "Duplicate Record name": another live record of the table already has the name; it carries that
// record's id.
class KA_EXPORT KaError_DuplicateRecordName : public KaError
{
public:
  explicit KaError_DuplicateRecordName(const KaDbObjectId& existingId);
  const KaDbObjectId& existingRecordId() const { return m_id; }
  // The code's text, then ": <object> (handle)".
  KaString description() const override;

private:
  KaDbObjectId m_id;
};

inline constexpr KaResult eDuplicateRecordName = static_cast<KaResult>(104);
inline constexpr KaResult eEmptyRecordName = static_cast<KaResult>(106);
inline constexpr KaResult eInvalidSymbolTableName = static_cast<KaResult>(37);
inline constexpr KaResult eInvalidSymTableFlag = static_cast<KaResult>(155);
inline constexpr KaResult eBadDxfSequence = static_cast<KaResult>(69);
inline constexpr KaResult eCannotBeErasedByCaller = static_cast<KaResult>(116);

#endif
