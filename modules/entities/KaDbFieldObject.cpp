/*
 * Files a field's record to DWG and DXF, gives access to its members and audits its child ids. The
 * body callbacks bound in the class description do the filing as fixed sequences, untagged in DWG
 * and with expected group codes in DXF, so a reader and its writer must change together. Values
 * file themselves through KaDbFieldValue, inside the sequence of the body. Where the target form
 * cannot hold part of a value, the writers warn and go on. The accessors work on the same Impl
 * record behind read or write assertions.
 */
#include "KaDbFieldObject.h"
#include "KaDbFieldObjectImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbTableCellStyle.h"

namespace
{
using Impl = KaDbFieldObjectImpl;
using S = KaDbTableCellStyle;
constexpr const wchar_t* kName = L"FIELD";
// Stands under group 7 just before the field's own value in DXF. The reader insists on this text,
// so reader and writer share the constant.
constexpr const wchar_t* kValueKey = L"ACFD_FIELD_VALUE";

// The next group when it has this code, read as text; else nothing is taken.
bool optionalText(KaDbDxfFiler* pFiler, int code, KaString& text)
{
  if (pFiler->atEOF() || pFiler->atEndOfObject())
    return false;
  if (pFiler->nextItem() != code)
  {
    // Handing the group back leaves the filer where it was, so a caller can try for an optional
    // group and then read the next one as usual.
    pFiler->pushBackItem();
    return false;
  }
  text = pFiler->rdString();
  return true;
}

// A text of any length: parts of 250 under the overflow code, the last part under the main code (as
// MTEXT gives it); overflow parts after the main code are taken too.
KaString readLongText(KaDbDxfFiler* pFiler, int code, int overflowCode)
{
  KaString text;
  KaString part;
  while (optionalText(pFiler, overflowCode, part))
    text += part;
  // The main code is read without a test because writeLongText writes it even for an empty text. A
  // text of 600 characters comes back as 250 and 250 from the overflow code and 100 from here.
  text += S::readText(pFiler, code);
  while (optionalText(pFiler, overflowCode, part))
    text += part;
  return text;
}

void writeLongText(KaDbDxfFiler* pFiler, int code, int overflowCode, const KaString& text)
{
  int at = 0;
  // Runs only while more than 250 characters are left, so the main code gets the last 1 to 250 of
  // them, or none for an empty text. A text of exactly 250 goes out as one group under the main
  // code, and one of 251 as 250 and 1.
  for (; text.getLength() - at > 250; at += 250)
    pFiler->wrString(overflowCode, text.mid(at, 250));
  pFiler->wrString(code, text.mid(at));
}

// Files before 2007 hold a value's data type and datum only; later ones no text of a general value.
void warnValuesNotHeld(const KaDbFieldObject* pField, const wchar_t* form, bool before2007)
{
  const Impl* p = Impl::getImpl(pField);
  const auto held = [&](const KaDbFieldValue& v) { return before2007 ? v.heldBefore2007() : v.heldFrom2007(); };
  // The field's own value and the data values are tested together, so a field gives one warning
  // however many of them lose something.
  bool all = held(p->m_value);
  for (const auto& entry : p->m_data)
    all = all && held(entry.second);
  if (!all)
    kaEntityWarn(pField, kName,
                 before2007 ? KaString(L"the flags, unit types and formats of its values left out, ") + form +
                                  L" files before 2007 hold the data only"
                            : KaString(L"the text of a general value left out, ") + form +
                                  L" files from 2007 hold it in no place");
}

KaResult dxfInBody(KaDbFieldObject* pField, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pField);
  p->m_evaluatorId = S::readText(pFiler, 1);
  p->m_code = readLongText(pFiler, 2, 3);
  // The count passes checkedCount before it sizes the vector. The null ids are placeholders that
  // the loop replaces one by one, each under its own group 360.
  p->m_children.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 90), L"child field")), KaDbObjectId());
  for (KaDbObjectId& id : p->m_children)
  {
    S::expect(pFiler, 360);
    id = pFiler->rdObjectId();
  }
  p->m_objects.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 97), L"object")), KaDbObjectId());
  for (KaDbObjectId& id : p->m_objects)
  {
    S::expect(pFiler, 331);
    id = pFiler->rdObjectId();
  }
  // Emptied first because optionalText leaves its argument alone when group 4 is absent; a format
  // from an earlier read would otherwise stay.
  p->m_format = KaString();
  optionalText(pFiler, 4, p->m_format);
  p->m_evaluationOptions = S::readInt32(pFiler, 91);
  p->m_filingOptions = S::readInt32(pFiler, 92);
  p->m_state = S::readInt32(pFiler, 94);
  p->m_status = S::readInt32(pFiler, 95);
  p->m_errorCode = S::readInt32(pFiler, 96);
  p->m_errorMessage = S::readText(pFiler, 300);
  p->m_data.assign(static_cast<size_t>(S::checkedCount(S::readInt32(pFiler, 93), L"data")), {});
  // Each entry is a key under group 6 followed by a whole value. The value has to take exactly its
  // own groups, or the next key would be looked for in the wrong place.
  for (auto& [key, value] : p->m_data)
  {
    key = S::readText(pFiler, 6);
    value.dxfIn(pFiler);
  }
  // Closes the run of keyed data: group 7 with this text must come next, and the field's own value
  // follows it.
  S::expectText(pFiler, 7, kValueKey);
  p->m_value.dxfIn(pFiler);
  p->m_valueText = readLongText(pFiler, 301, 9);
  S::readInt32(pFiler, 98); // the text's length, which the text gives
  return eOk;
}

void dxfOutBody(const KaDbFieldObject* pField, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pField);
  // Warns before the first group is written; the filing then goes on with what the form can hold.
  warnValuesNotHeld(pField, L"DXF", pFiler->dwgVersion() < KaDb::kDHL_2007);
  pFiler->wrString(1, p->m_evaluatorId);
  writeLongText(pFiler, 2, 3, p->m_code);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_children.size()));
  for (const KaDbObjectId& id : p->m_children)
    pFiler->wrObjectId(360, id);
  pFiler->wrInt32(97, static_cast<KaInt32>(p->m_objects.size()));
  for (const KaDbObjectId& id : p->m_objects)
    pFiler->wrObjectId(331, id);
  // Left out when empty, which dxfInBody allows for by treating group 4 as optional.
  if (!p->m_format.isEmpty())
    pFiler->wrString(4, p->m_format);
  pFiler->wrInt32(91, p->m_evaluationOptions);
  pFiler->wrInt32(92, p->m_filingOptions);
  pFiler->wrInt32(94, p->m_state);
  pFiler->wrInt32(95, p->m_status);
  pFiler->wrInt32(96, p->m_errorCode);
  pFiler->wrString(300, p->m_errorMessage);
  // The data come before the field's own value here, while dwgOutBody writes them after it. Keep
  // the two orders apart when adding a member.
  pFiler->wrInt32(93, static_cast<KaInt32>(p->m_data.size()));
  for (const auto& [key, value] : p->m_data)
  {
    pFiler->wrString(6, key);
    value.dxfOut(pFiler);
  }
  pFiler->wrString(7, kValueKey);
  p->m_value.dxfOut(pFiler);
  writeLongText(pFiler, 301, 9, p->m_valueText);
  pFiler->wrInt32(98, p->m_valueText.getLength());
}

KaResult dwgInBody(KaDbFieldObject* pField, KaDbDwgFiler* pFiler)
{
  // DWG data carry no codes to check against, so one read too many or too few shifts all that
  // follows. The order below has to stay that of dwgOutBody.
  Impl* p = Impl::getImpl(pField);
  p->m_evaluatorId = pFiler->rdString();
  p->m_code = pFiler->rdString();
  p->m_children.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"child field")), KaDbObjectId());
  // Children are read as hard ownership ids and the named objects below as soft pointers. The
  // writer uses the same kinds, which also state who owns the child fields.
  for (KaDbObjectId& id : p->m_children)
    id = pFiler->rdHardOwnershipId();
  p->m_objects.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"object")), KaDbObjectId());
  for (KaDbObjectId& id : p->m_objects)
    id = pFiler->rdSoftPointerId();
  // Only the form before 2007 has this string. For later versions the member is emptied, and
  // reading a string here would swallow the evaluation options that come next.
  p->m_format = pFiler->dwgVersion() < KaDb::kDHL_2007 ? pFiler->rdString() : KaString();
  p->m_evaluationOptions = pFiler->rdInt32();
  p->m_filingOptions = pFiler->rdInt32();
  p->m_state = pFiler->rdInt32();
  p->m_status = pFiler->rdInt32();
  p->m_errorCode = pFiler->rdInt32();
  p->m_errorMessage = pFiler->rdString();
  p->m_value.dwgIn(pFiler);
  p->m_valueText = pFiler->rdString();
  pFiler->rdInt32(); // the text's length
  // The data are last in DWG, after the value and its text, so their count is read only here.
  p->m_data.assign(static_cast<size_t>(S::checkedCount(pFiler->rdInt32(), L"data")), {});
  for (auto& [key, value] : p->m_data)
  {
    key = pFiler->rdString();
    value.dwgIn(pFiler);
  }
  return eOk;
}

void dwgOutBody(const KaDbFieldObject* pField, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pField);
  pFiler->wrString(p->m_evaluatorId);
  pFiler->wrString(p->m_code);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_children.size()));
  for (const KaDbObjectId& id : p->m_children)
    pFiler->wrHardOwnershipId(id);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_objects.size()));
  for (const KaDbObjectId& id : p->m_objects)
    pFiler->wrSoftPointerId(id);
  // The same version test as in dwgInBody; the two must agree or the reader loses its place.
  if (pFiler->dwgVersion() < KaDb::kDHL_2007)
    pFiler->wrString(p->m_format);
  // From 2007 DWG files hold a general value's text as counted bytes: only the older form loses anything.
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() < KaDb::kDHL_2007)
  {
    warnValuesNotHeld(pField, L"DWG", true);
    // Starts with the field's own value and stays true only while the data values pass as well, so
    // one failing text is enough for the warning.
    bool bytes = p->m_value.textHeldInBytes();
    for (const auto& entry : p->m_data)
      bytes = bytes && entry.second.textHeldInBytes();
    if (!bytes)
      kaEntityWarn(pField, kName, KaString(L"characters of a general value beyond one byte written as '?', DWG "
                                           L"files before 2007 hold its text one byte a character"));
  }
  pFiler->wrInt32(p->m_evaluationOptions);
  pFiler->wrInt32(p->m_filingOptions);
  pFiler->wrInt32(p->m_state);
  pFiler->wrInt32(p->m_status);
  pFiler->wrInt32(p->m_errorCode);
  pFiler->wrString(p->m_errorMessage);
  p->m_value.dwgOut(pFiler);
  pFiler->wrString(p->m_valueText);
  // A count of characters, not bytes. The reader skips it and takes the length from the text
  // itself.
  pFiler->wrInt32(p->m_valueText.getLength());
  pFiler->wrInt32(static_cast<KaInt32>(p->m_data.size()));
  for (const auto& [key, value] : p->m_data)
  {
    pFiler->wrString(key);
    value.dwgOut(pFiler);
  }
}
} // namespace

// DXF: evaluator, code, child fields, objects, flags, state, error, the data by key, the value and its
// text, read in that sequence from the marker (codes repeat inside values); DWG: the same with the value
// before the data, as its files give it.
template <>
struct KaDbClassDescription<KaDbFieldObject>
{
  using Base = KaDbObject;
  using Impl = KaDbFieldObjectImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbField"), kaCustom<KaDbFieldObject>("body", dwgInBody, dwgOutBody, dxfInBody, dxfOutBody));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbFieldObject, KaDbField, L"AcDbField", L"FIELD", KaDb::kDHL_2004, 0, 1152,
                             L"ObjectDBX Classes")

KaDbFieldObjectImpl* KaDbFieldObjectImpl::getImpl(const KaDbFieldObject* pObject)
{
  // The static cast relies on the constructor, which hands the base a KaDbFieldObjectImpl.
  return static_cast<KaDbFieldObjectImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbFieldObjectImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbFieldObject>(this, pFiler, groupCode, pData);
}

// Leaves all groups alone, since dxfInBody reads the body as one sequence.
bool KaDbFieldObjectImpl::dxfReadOwn(KaDbDxfFiler*, int)
{
  return false;
}

// A child field that is gone is taken out of the list; the objects a code names are kept as the
// evaluator wrote them.
void KaDbFieldObjectImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  std::vector<KaDbObjectId> kept;
  for (const KaDbObjectId& id : m_children)
  {
    // Only null and erased ids are dropped, and a child listed twice is not looked for here: A,
    // null, A leaves A, A and one finding.
    if (!id.isNull() && !id.isErased())
    {
      kept.push_back(id);
      continue;
    }
    kaEntityAuditFinding(pAudit, m_id, kName, L"child field handle " + id.getHandle().ascii(),
                         KaString(id.isNull() ? L"no object" : L"erased"), KaString(L"removed from the field"));
  }
  // Without fixing, the findings are all the audit gives and the list stays as it was.
  if (pAudit->fixErrors() && kept.size() != m_children.size())
    m_children = kept;
}

KaDbFieldObject::KaDbFieldObject() : KaDbField(new KaDbFieldObjectImpl) {}

KaResult KaDbFieldObject::postInDatabase(KaDbDatabase*)
{
  return eOk;
}

// Getters made from this return by value when Type is a plain type, so changing a returned vector
// does not change the field; the matching setter has to be called.
#define KA_FIELD_GET(Type, Name, Member) \
  Type KaDbFieldObject::Name() const     \
  {                                      \
    assertReadEnabled();                 \
    return Impl::getImpl(this)->Member;  \
  }
// The setters replace one member and touch nothing else. A new field code, for instance, leaves
// the status, the value and its text from before, so the caller has to bring those up to date.
#define KA_FIELD_SET(Type, Name, Member)    \
  void KaDbFieldObject::Name(Type value)    \
  {                                         \
    assertWriteEnabled();                   \
    Impl::getImpl(this)->Member = value;    \
  }

// Status, error message and value text get only a getter here, because setEvaluationStatus and
// setValue set them along with the members they belong to.
KA_FIELD_GET(KaString, evaluatorId, m_evaluatorId)
KA_FIELD_SET(const KaString&, setEvaluatorId, m_evaluatorId)
KA_FIELD_GET(KaString, fieldCode, m_code)
KA_FIELD_SET(const KaString&, setFieldCode, m_code)
KA_FIELD_GET(std::vector<KaDbObjectId>, childIds, m_children)
KA_FIELD_SET(const std::vector<KaDbObjectId>&, setChildIds, m_children)
KA_FIELD_GET(std::vector<KaDbObjectId>, objectIds, m_objects)
KA_FIELD_SET(const std::vector<KaDbObjectId>&, setObjectIds, m_objects)
KA_FIELD_GET(KaInt32, evaluationOptions, m_evaluationOptions)
KA_FIELD_SET(KaInt32, setEvaluationOptions, m_evaluationOptions)
KA_FIELD_GET(KaInt32, state, m_state)
KA_FIELD_SET(KaInt32, setState, m_state)
KA_FIELD_GET(KaInt32, evaluationStatus, m_status)
KA_FIELD_GET(KaString, evaluationErrorMessage, m_errorMessage)
KA_FIELD_GET(KaString, valueText, m_valueText)

#undef KA_FIELD_GET
#undef KA_FIELD_SET

void KaDbFieldObject::setEvaluationStatus(KaInt32 status, KaInt32 errorCode, const KaString& message)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Status, code and message are replaced together, so a message from an earlier evaluation does
  // not stay beside a new status.
  p->m_status = status;
  p->m_errorCode = errorCode;
  p->m_errorMessage = message;
}

const KaDbFieldValue& KaDbFieldObject::value() const
{
  assertReadEnabled();
  // A reference into the record, not a copy: a later setValue or read changes what it shows. Copy
  // the value if it has to outlast that.
  return Impl::getImpl(this)->m_value;
}

void KaDbFieldObject::setValue(const KaDbFieldValue& value, const KaString& text)
{
  assertWriteEnabled();
  // The text is stored as given and not derived from the value, so the caller must pass one that
  // fits it.
  Impl::getImpl(this)->m_value = value;
  Impl::getImpl(this)->m_valueText = text;
}

std::vector<std::pair<KaString, KaDbFieldValue>> KaDbFieldObject::data() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_data;
}

void KaDbFieldObject::setData(const std::vector<std::pair<KaString, KaDbFieldValue>>& data)
{
  assertWriteEnabled();
  // Replaces the whole list. Keys are not checked for duplicates, and the order given is the order
  // filed.
  Impl::getImpl(this)->m_data = data;
}

KaResult KaDbFieldObject::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbFieldObject::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbFieldObject::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbFieldObject::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
