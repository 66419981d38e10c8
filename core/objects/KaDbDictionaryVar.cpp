/*
 * Keeps a drawing variable as text with a schema number, and converts typed values to and from
 * that text. The typed setters format their value and end in the KaString overload, which makes
 * the write check and stores; the floating-point ones pass checkValue() first. The valueAs()
 * readers parse the text afresh at each call. DWG and DXF filing, the defaults and the DXF group
 * reader all work from one description of the fields.
 */
#include "KaDbDictionaryVar.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVarImpl.h"

#include <cmath>
#include <cwchar>

// Stands before the filing templates are used, because C++ requires a specialization to be
// declared before anything would instantiate it.
template <>
struct KaDbClassDescription<KaDbDictionaryVar>
{
  using Base = KaDbObject;
  using Impl = KaDbDictionaryVarImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;
  // DWG keeps the schema's low byte only.
  static constexpr auto kSteps = std::tuple(kaMarker(L"DictionaryVariables"),
                                            kaField<&Impl::m_schema, 280, KaDbDwgOp::kUInt8>("schema", 0),
                                            kaField<&Impl::m_value, 1, KaDbDwgOp::kString>("value"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDictionaryVar, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDictionaryVar), kKaRxObjAttach););

namespace
{
// Fixed notation with six decimals: 0.1 becomes "0.100000", and 0.0000001 is stored as "0.000000",
// so smaller parts are lost.
KaString formatDouble(double value)
{
  KaString s;
  s.format(L"%.6f", value);
  return s;
}

// Reads one number from the front of the text; on success drops it and the separator after it.
bool readNumber(const wchar_t*& p, double& value)
{
  wchar_t* pEnd = nullptr;
  // With no number at the front, wcstod gives 0, so the output is overwritten even when the
  // function returns false.
  value = std::wcstod(p, &pEnd);
  if (pEnd == p)
    return false;
  // Any single character counts as the separator: "1.5;2" gives 1.5 and leaves "2". The pointer
  // never passes the terminating null, so a further call at the end of the text fails cleanly.
  p = *pEnd ? pEnd + 1 : pEnd;
  return true;
}
} // namespace

KaDbDictionaryVarImpl* KaDbDictionaryVarImpl::getImpl(const KaDbDictionaryVar* pVar)
{
  // The cast holds because the constructor gives the object a KaDbDictionaryVarImpl.
  return static_cast<KaDbDictionaryVarImpl*>(KaDbObjectImpl::getImpl(pVar));
}

int KaDbDictionaryVarImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbDictionaryVar>(this, pFiler, groupCode, pData);
}

KaDbDictionaryVar::KaDbDictionaryVar() : KaDbObject(new KaDbDictionaryVarImpl)
{
  // m_schema has no initializer in its class, so the record must be given its defaults here.
  kadbDescribedDefaults<KaDbDictionaryVar>(*KaDbDictionaryVarImpl::getImpl(this));
}

KaInt16 KaDbDictionaryVar::getSchema() const
{
  assertReadEnabled();
  return KaDbDictionaryVarImpl::getImpl(this)->m_schema;
}

void KaDbDictionaryVar::setSchema(KaInt16 schema)
{
  assertWriteEnabled();
  KaDbDictionaryVarImpl::getImpl(this)->m_schema = schema;
}

KaString KaDbDictionaryVar::value() const
{
  assertReadEnabled();
  return KaDbDictionaryVarImpl::getImpl(this)->m_value;
}

void KaDbDictionaryVar::setValue(const KaString& value)
{
  // Comes before the assignment because, for an object in a database, the check can also save the
  // old state for undo and notify reactors.
  assertWriteEnabled();
  KaDbDictionaryVarImpl::getImpl(this)->m_value = value;
}

void KaDbDictionaryVar::setValue(int value)
{
  KaString s;
  s.format(L"%d", value);
  setValue(s);
}

void KaDbDictionaryVar::setValue(bool value)
{
  // Stored as a digit so that valueAs(bool&), which parses an integer, reads it back.
  setValue(KaString(value ? L"1" : L"0"));
}

void KaDbDictionaryVar::setValue(double value)
{
  checkValue(value);
  setValue(formatDouble(value));
}

void KaDbDictionaryVar::setValue(const KaGePoint2d& value)
{
  // Both coordinates are checked before anything is stored, so a refused one leaves the old text
  // whole. The point (1, 2) becomes "1.000000;2.000000".
  checkValue(value.x);
  checkValue(value.y);
  setValue(formatDouble(value.x) + L";" + formatDouble(value.y));
}

void KaDbDictionaryVar::setValue(const KaGePoint3d& value)
{
  checkValue(value.x);
  checkValue(value.y);
  checkValue(value.z);
  setValue(formatDouble(value.x) + L";" + formatDouble(value.y) + L";" + formatDouble(value.z));
}

bool KaDbDictionaryVar::valueAs(int& value) const
{
  const KaString text = this->value();
  if (text.isEmpty())
    return false;
  // Parsing stops at the first character that does not fit: "12.7" gives 12, and text with no
  // leading number gives 0, still with true. Only empty text returns false, leaving the output
  // untouched.
  value = static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
  return true;
}

bool KaDbDictionaryVar::valueAs(bool& value) const
{
  int n = 0;
  const bool ok = valueAs(n);
  // Unlike the int form, this one writes its output on failure too, as false. Any nonzero number,
  // such as "2", counts as true.
  value = ok && n != 0;
  return ok;
}

bool KaDbDictionaryVar::valueAs(double& value) const
{
  const KaString text = this->value();
  if (text.isEmpty())
    return false;
  value = std::wcstod(text.c_str(), nullptr);
  return true;
}

bool KaDbDictionaryVar::valueAs(KaGePoint2d& value) const
{
  const KaString text = this->value();
  const wchar_t* p = text.c_str();
  // Evaluation stops at the first failure, but what was read stays written: "5" sets x to 5 and y
  // to 0 and returns false. Text with three numbers succeeds on its first two.
  return readNumber(p, value.x) && readNumber(p, value.y);
}

bool KaDbDictionaryVar::valueAs(KaGePoint3d& value) const
{
  const KaString text = this->value();
  const wchar_t* p = text.c_str();
  return readNumber(p, value.x) && readNumber(p, value.y) && readNumber(p, value.z);
}

KaString KaDbDictionaryVar::variableName() const
{
  // Finds the name by looking up this object's own id in the variable dictionary. It is empty for
  // an object outside a database, or when either dictionary cannot be had.
  const KaDbObjectImpl* pImpl = m_pImpl;
  KaDbDatabase* pDb = pImpl->database();
  if (!pDb || pImpl->m_id.isNull())
    return KaString();
  KaDbDictionaryPtr pRoot = KaDbDictionary::cast(
      pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  if (pRoot.isNull())
    return KaString();
  KaDbDictionaryPtr pVars = KaDbDictionary::cast(pRoot->getAt(L"AcDbVariableDictionary", KaDb::kForRead).get());
  return pVars.isNull() ? KaString() : pVars->nameAt(pImpl->m_id);
}

void KaDbDictionaryVar::checkValue(double value) const
{
  // Infinities are refused along with large finite values of either sign.
  if (!(std::fabs(value) >= 1e100))
    return;
  // Without a database there is no name to look up, so the error goes out without the text.
  if (!m_pImpl->database())
    throw KaError(eInvalidInput);
  // The invalid-system-variable-value error: result 5, described with the variable's name.
  KaString text;
  text.format(L"Cannot set %ls to that value.", variableName().c_str());
  throw KaError(eInvalidInput, text);
}

KaResult KaDbDictionaryVar::dwgInFields(KaDbDwgFiler* pFiler)
{
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDictionaryVar::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDictionaryVar::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbDictionaryVar::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  kadbDescribedDxfOut(this, pFiler);
}
