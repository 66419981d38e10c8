/*
 * Checks each dimension variable against the rule its table entry names, with the default of the
 * drawing's measurement as the repair. For a record's own values, auditDimInfo runs one
 * KaDimAuditor per variable on the stored field. For an object's overrides, auditDimOverrides
 * walks the pairs, reads each value through auditRead and repairs it inside the chain, which is
 * written back once at the end. A bad colour index in a record is the exception: it becomes
 * ByLayer, not the default.
 */
#include "KaDimensionInfo.h"
#include "KaDimInfoResBufValidator.h"
#include "KaDimVarOverrides.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaError_InvalidResBuf.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaSysVarAuditor.h"

#include <type_traits>

// The audits of dimension variables: a record's (KaDimensionInfo::auditDimInfo) and an object's
// overrides. They judge references to the drawing's tables, so they live with the tables.

namespace
{
// Rules are called on this type by name, so the two defined here are found before those of the
// base; the other rules come from the base.
template <class T>
class KaDimAuditor : public KaSysVarAuditor<T>
{
public:
  KaDimAuditor(KaDbDatabase* pDb, const wchar_t* name, T& stored, const T& repair, KaDbAuditInfo* pAudit,
               const KaDbObject* pOwner, bool checkColor)
      : KaSysVarAuditor<T>(pDb, name, stored, repair, pAudit, pOwner), m_pStoredValue(&stored), m_pAudit(pAudit),
        m_pOwner(pOwner), m_name(name), m_checkColor(checkColor)
  {
  }

  void ValidateDimBlock()
  {
    if constexpr (std::is_base_of_v<KaDbObjectId, T>)
    {
      // Only kBad is reported; the other outcomes of the reference check pass.
      if (kaDbCheckRecordReference(this->m_pDb, kKaSysVarBlockTable, this->m_value, true, L"AcDbBlockTableRecord") ==
          KaSysVarReferenceCheck::kBad)
        this->fixError(kaDbAuditMessage(this->m_pDb, m_pAudit, 563), kaDbAuditMessage(this->m_pDb, m_pAudit, 579));
    }
  }
  void ValidateColor()
  {
    if constexpr (std::is_same_v<T, KaCmColor>)
    {
      if (!m_checkColor || !m_pAudit)
        return;
      // An indexed colour outside 0..256 is told as the colour audit of entities tells it (an empty
      // owner), counted once and made ByLayer when fixing.
      KaCmColor& colour = *m_pStoredValue;
      const int index = colour.colorIndex();
      // With kByACI, 300 is reported while 0 and 256 pass. A colour held by another method passes
      // whatever its index.
      if (colour.colorMethod() != KaCmEntityColor::kByACI || (index >= 0 && index <= 256))
        return;
      m_pAudit->errorsFound(1);
      m_pAudit->printError(KaString(), kaDbAuditMessage(this->m_pDb, m_pAudit, 587, index),
                           kaDbAuditMessage(this->m_pDb, m_pAudit, 589), kaDbAuditMessage(this->m_pDb, m_pAudit, 615));
      if (m_pAudit->fixErrors())
      {
        // The reference leads to the stored field, so the audited data changes here.
        colour.setColorMethod(KaCmEntityColor::kByLayer);
        m_pAudit->errorsFixed(1);
      }
      // The message above has no owner, so this second one names the owner and the variable.
      m_pAudit->printError(kaDbAuditOwnerName(this->m_pDb, m_pAudit, m_pOwner),
                           kaDbAuditSubjectName(this->m_pDb, m_pAudit, m_name, m_pOwner), KaString(), KaString());
    }
  }

private:
  // Points at the audited field, which must outlive the auditor; auditDimInfo uses each auditor
  // within one statement.
  T* m_pStoredValue;
  KaDbAuditInfo* m_pAudit;
  const KaDbObject* m_pOwner;
  const wchar_t* m_name;
  bool m_checkColor;
};
} // namespace

void KaDimensionInfo::auditDimInfo(KaDbAuditInfo* pAudit, KaDbDatabase* pDb, const KaDbObject* pOwner)
{
  if (!pAudit || !pDb)
    return;
  const KaDb::MeasurementValue measurement = pDb->getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric;
  // DIMTFILLCLR takes any colour: only the three colours of the lines and the text are checked.
#define KA_DIM_AUDIT(Name, name, Type, Code, Imperial, Metric, Rule, ...)                                    \
  KaDimAuditor<Type>(pDb, L## #Name, m_##name, defVal##Name(measurement), pAudit, pOwner, Code != 70)         \
      .Validate##Rule;
  // One statement per table entry, so a variable added to the table is audited without a change
  // here.
  KA_DIMENSION_VARIABLES(KA_DIM_AUDIT)
#undef KA_DIM_AUDIT
}

namespace
{
// An override value read as its variable's kind for the audit: reals from real items; integers,
// booleans and colours from 16- or 32-bit integers; text from text or handle items; ids from the handle
// their text gives, the null id for one the database does not hold.
template <class T>
T auditRead(const KaResBuf* pItem, KaDbDatabase* pDb)
{
  const int type = KaDxfCode::_getType(pItem->restype());
  if constexpr (std::is_same_v<T, double>)
    return pItem->getDouble();
  else if constexpr (std::is_same_v<T, KaString>)
  {
    if (pItem->restype() == 1005)
      return KaString(pItem->getHandle().ascii());
    return pItem->getString();
  }
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
  {
    const KaDbHandle handle = pItem->restype() == 1005 ? pItem->getHandle() : KaDbHandle(pItem->getString());
    return KaDbHardPointerId(pDb ? pDb->getKaDbObjectId(handle, false) : KaDbObjectId());
  }
  else
  {
    // This is not the error of a refused value, so it passes the handler inside the case and the
    // whole list counts as unreadable.
    if (type != KaDxfCode::kInt16 && type != KaDxfCode::kInt32)
      throw KaError_InvalidResBuf();
    // Read at 32 bits and then cut to the target: 40000 becomes -25536 through the 16-bit cast,
    // 300 becomes 44 for a byte.
    const KaInt32 value = pItem->getInt32();
    if constexpr (std::is_same_v<T, KaCmColor>)
    {
      KaCmColor colour;
      colour.setColorIndex(static_cast<KaUInt16>(value < 0 || value > KaCmColor::MaxColorIndex ? 0 : value));
      return colour;
    }
    else if constexpr (std::is_same_v<T, bool>)
      return value != 0;
    else if constexpr (std::is_same_v<T, KaUInt8>)
      return static_cast<KaUInt8>(value & 0xFF);
    else
      return static_cast<T>(static_cast<KaInt16>(value));
  }
}
} // namespace

void auditDimOverrides(KaDbAuditInfo* pAudit, KaDbObjectId objectId)
{
  if (!pAudit)
    return;
  KaDbObjectPtr pObject = objectId.safeOpenObject(KaDb::kForRead);
  KaResBufPtr pChain = pObject->xData(L"ACAD");
  if (pChain.isNull())
    return;
  KaDbDatabase* pDb = pObject->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // Messages come from the host, or from the fallback text when the object has no database or the
  // database no host.
  auto text = [&](unsigned code, const wchar_t* fallback, int n = 0) {
    return pHost ? pHost->formatMessage(code, n) : KaString().format(fallback, n);
  };
  const KaDb::MeasurementValue measurement =
      !pDb || pDb->getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric;
  const bool fix = pAudit->fixErrors();
  int errors = 0;
  bool cut = false;
  // An unreadable list is not repaired pair by pair. Cutting the chain behind its first item
  // leaves only the application name, so the write at the end drops the readable pairs too.
  // Without fixing, cut stays false and the walk goes on.
  auto broken = [&] {
    ++errors;
    pAudit->printError(pObject.get(), text(716, L"Dimension overrides"), text(563, L"Invalid"), text(582, L"Removed"));
    if (fix)
    {
      pChain->setNext(nullptr);
      cut = true;
    }
  };
  KaResBufPtr pItem;
  try
  {
    KaResBufPtr pOpening = findDimOverrides(pChain.get());
    if (!pOpening.isNull())
      pItem = pOpening->next();
  }
  catch (const KaError&)
  {
    broken();
  }
  // The closing brace is a 1002 and so ends the walk, as does any other item that is not a 1070.
  while (!cut && !pItem.isNull() && pItem->restype() == 1070)
  {
    try
    {
      const int code = pItem->getInt16();
      // pItem moves on to the value before the switch, so the cases read and repair the value
      // item. A code with nothing behind it counts as a broken list.
      pItem = pItem->next();
      if (pItem.isNull())
        throw KaError(eInvalidInput);
      // Each variable's code becomes a case label, so a code may stand only once in the table. A
      // refused value is dealt with in its case and the walk goes on; other errors reach the outer
      // handler.
      switch (code)
      {
#define KA_DIM_AUDIT_OVERRIDE(Name, name, Type, Code, Imperial, Metric, Rule, ...)                          \
  case Code:                                                                                              \
    try                                                                                                   \
    {                                                                                                     \
      KaSysVarValidator<Type>(pDb, L## #Name, auditRead<Type>(pItem.get(), pDb)).Validate##Rule;          \
    }                                                                                                     \
    catch (const KaError_InvalidSysvarValue& e)                                                          \
    {                                                                                                     \
      ++errors;                                                                                           \
      pAudit->printError(pObject.get(), text(715, L"Dimension overrides data with group code %d", Code),  \
                         e.description(), text(580, L"Set to Default"));                                  \
      if (fix)                                                                                            \
        KaDimInfoResBufValidator(KaDimensionInfo::defVal##Name(measurement), pItem.get(), KaDimInfoResBufValidator::xdata_codes()); \
    }                                                                                                     \
    break;
        KA_DIMENSION_VARIABLES(KA_DIM_AUDIT_OVERRIDE)
#undef KA_DIM_AUDIT_OVERRIDE
      default:
        // A code outside the table is passed over together with its value.
        break;
      }
    }
    catch (const KaError&)
    {
      broken();
    }
    if (!cut && !pItem.isNull())
      pItem = pItem->next();
  }
  if (errors == 0)
    return;
  pAudit->errorsFound(errors);
  // Without fixing, the errors are counted but the object is neither upgraded nor written.
  if (!fix)
    return;
  if (!pObject->isWriteEnabled())
    pObject->upgradeOpen();
  // Repairs were made on items of this chain, so one write stores them all: two refused values
  // give one write and a count of two.
  pObject->setXData(pChain.get());
  pAudit->errorsFixed(errors);
}

