#include "KaDimensionInfo.h"
#include "KaDmUtil.h"
#include "KaError.h"
#include "KaError_InvalidResBuf.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbEntityAudit.h"
#include "KaDbHostAppServices.h"
#include "KaSysVarAuditor.h"
#include "KaDimInfoResBufValidator.h"
#include "KaDimVarOverrides.h"
#include "KaDxfCode.h"
#include "KaError_InvalidSysvarValue.h"

#include <type_traits>

namespace
{
struct VariableInfo
{
  const wchar_t* name;
  int code;
};

#define KA_DIM_INFO(Name, name, Type, Code, ...) {L## #name, Code},
const VariableInfo s_variables[] = {KA_DIMENSION_VARIABLES(KA_DIM_INFO)};
#undef KA_DIM_INFO
static_assert(sizeof(s_variables) / sizeof(s_variables[0]) == KaDimensionInfo::kCount);

// The override form of a value.
template <class T>
KaResBufPtr toResBuf(const T& value)
{
  if constexpr (std::is_same_v<T, double>)
    return KaResBuf::newRb(1040, value);
  else if constexpr (std::is_same_v<T, KaString>)
    return KaResBuf::newRb(1000, value);
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return KaResBuf::newRb(1070, static_cast<KaInt16>(value.colorIndex()));
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
  {
    KaResBufPtr pRb = KaResBuf::newRb(1005);
    pRb->setHandle(value.isNull() ? KaDbHandle() : value.getHandle());
    return pRb;
  }
  else
    return KaResBuf::newRb(1070, static_cast<KaInt16>(value));
}

template <class T>
T fromResBuf(const KaResBuf* pRb, KaDbDatabase* pDb)
{
  if constexpr (std::is_same_v<T, double>)
    return pRb->getDouble();
  else if constexpr (std::is_same_v<T, KaString>)
    return pRb->getString();
  else if constexpr (std::is_same_v<T, bool>)
    return pRb->getInt16() != 0;
  else if constexpr (std::is_same_v<T, KaUInt8>)
    return static_cast<KaUInt8>(pRb->getInt8());
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    if (pRb->restype() == 5011)
      return pRb->getColor();
    const int index = pRb->getInt16();
    KaCmColor colour;
    colour.setColorIndex(static_cast<KaUInt16>(index < 0 || index > KaCmColor::MaxColorIndex ? 0 : index));
    return colour;
  }
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    return pRb->getObjectId(pDb); // an id held directly, or a handle looked up in the database
  else
    return static_cast<T>(pRb->getInt16()); // short, unsigned short and lineweight from 16 bits
}
// The auditor with the rules only the dimension variables use: arrow blocks may be null and are
// nulled when bad; a colour index outside 0..256 is told twice (the colour, then the variable).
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
      KaDbHostAppServices* pHost = this->m_pDb ? this->m_pDb->appServices() : nullptr;
      if (kaDbAuditColor(*m_pStoredValue, m_pAudit, pHost))
        return;
      m_pAudit->printError(kaDbAuditOwnerName(this->m_pDb, m_pAudit, m_pOwner),
                           kaDbAuditSubjectName(this->m_pDb, m_pAudit, m_name, m_pOwner), KaString(), KaString());
    }
  }

private:
  T* m_pStoredValue;
  KaDbAuditInfo* m_pAudit;
  const KaDbObject* m_pOwner;
  const wchar_t* m_name;
  bool m_checkColor;
};
} // namespace

KaDimensionInfo::KaDimensionInfo()
{
  setDefaultVar(KaDb::kEnglish);
}

void KaDimensionInfo::setDefaultVar(KaDb::MeasurementValue measurement)
{
#define KA_DIM_STORE_DEFAULT(Name, name, ...) m_##name = defVal##Name(measurement);
  KA_DIMENSION_VARIABLES(KA_DIM_STORE_DEFAULT)
#undef KA_DIM_STORE_DEFAULT
}

#define KA_DIM_DEFAULT(Name, name, Type, Code, Imperial, Metric, ...)                                   \
  Type KaDimensionInfo::defVal##Name(KaDb::MeasurementValue measurement)                                \
  {                                                                                                     \
    return measurement != KaDb::kEnglish ? Type(Metric) : Type(Imperial);                               \
  }
KA_DIMENSION_VARIABLES(KA_DIM_DEFAULT)
#undef KA_DIM_DEFAULT

int KaDimensionInfo::dimfit() const
{
  return KaDmUtil::dimfit(m_dimatfit, m_dimtmove);
}

void KaDimensionInfo::setDimfit(int value)
{
  m_dimtmove = static_cast<KaInt16>(KaDmUtil::dimtmove(value));
  m_dimatfit = static_cast<KaInt16>(KaDmUtil::dimatfit(value));
}

int KaDimensionInfo::dimunit() const
{
  return KaDmUtil::dimunit(m_dimlunit, m_dimfrac);
}

void KaDimensionInfo::setDimunit(int value)
{
  m_dimfrac = static_cast<KaInt16>(KaDmUtil::dimfrac(value));
  m_dimlunit = static_cast<KaInt16>(KaDmUtil::dimlunit(value));
}

KaResBufPtr KaDimensionInfo::getByDxfCode(int code) const
{
  switch (code)
  {
#define KA_DIM_GET_CASE(Name, name, Type, Code, ...) \
  case Code:                                         \
    return toResBuf<Type>(m_##name);
    KA_DIMENSION_VARIABLES(KA_DIM_GET_CASE)
#undef KA_DIM_GET_CASE
  default:
    return KaResBufPtr();
  }
}

void KaDimensionInfo::setByDxfCode(int code, const KaResBuf* pValue, KaDbDatabase* pDb)
{
  if (!pValue)
    throw KaError_InvalidResBuf();
  switch (code)
  {
#define KA_DIM_SET_CASE(Name, name, Type, Code, ...) \
  case Code:                                         \
    m_##name = fromResBuf<Type>(pValue, pDb);        \
    return;
    KA_DIMENSION_VARIABLES(KA_DIM_SET_CASE)
#undef KA_DIM_SET_CASE
  case 5:
    m_dimblk = _getArrowIdFromResBuf(pValue, pDb);
    return;
  case 6:
    m_dimblk1 = _getArrowIdFromResBuf(pValue, pDb);
    return;
  case 7:
    m_dimblk2 = _getArrowIdFromResBuf(pValue, pDb);
    return;
  default:
    return;
  }
}

void KaDimensionInfo::auditDimInfo(KaDbAuditInfo* pAudit, KaDbDatabase* pDb, const KaDbObject* pOwner)
{
  if (!pAudit || !pDb)
    return;
  const KaDb::MeasurementValue measurement = pDb->getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric;
  // DIMTFILLCLR takes any colour: only the three colours of the lines and the text are checked.
#define KA_DIM_AUDIT(Name, name, Type, Code, Imperial, Metric, Rule, ...)                                    \
  KaDimAuditor<Type>(pDb, L## #Name, m_##name, defVal##Name(measurement), pAudit, pOwner, Code != 70)         \
      .Validate##Rule;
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
    if (type != KaDxfCode::kInt16 && type != KaDxfCode::kInt32)
      throw KaError_InvalidResBuf();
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
  auto text = [&](unsigned code, const wchar_t* fallback, int n = 0) {
    return pHost ? pHost->formatMessage(code, n) : KaString().format(fallback, n);
  };
  const KaDb::MeasurementValue measurement =
      !pDb || pDb->getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric;
  const bool fix = pAudit->fixErrors();
  int errors = 0;
  bool cut = false;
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
  while (!cut && !pItem.isNull() && pItem->restype() == 1070)
  {
    try
    {
      const int code = pItem->getInt16();
      pItem = pItem->next();
      if (pItem.isNull())
        throw KaError(eInvalidInput);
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
  if (!fix)
    return;
  if (!pObject->isWriteEnabled())
    pObject->upgradeOpen();
  pObject->setXData(pChain.get());
  pAudit->errorsFixed(errors);
}

int KaDimensionInfo::indexOfDxfCode(int code)
{
  for (int i = 0; i < kCount; ++i)
    if (s_variables[i].code == code)
      return i;
  return -1;
}

const wchar_t* KaDimensionInfo::variableName(int index)
{
  static const auto names = [] {
    static KaString upper[kCount];
    for (int i = 0; i < kCount; ++i)
      upper[i] = KaString(s_variables[i].name).makeUpper();
    return upper;
  }();
  return index >= 0 && index < kCount ? names[index].c_str() : nullptr;
}
