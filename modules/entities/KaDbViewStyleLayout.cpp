/*
 * Reads and writes lists of values by table: a layout gives the fields in DXF order, each with its
 * group code, and a second list gives their order in DWG files. DXF reading comes one group at a
 * time, with a cursor in the values marking the next expected field, and complete tells whether
 * enough has come. DWG file filers follow the DWG order and leave out fields newer than the
 * version, while other filers carry each value whole. Values taken from a caller pass through
 * assign, which brings counts, part numbers and colours into line.
 */
#include "KaDbViewStyleLayout.h"

#include "KaDbAuditInfo.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDxfCode.h"
#include "KaDb.h"
#include "KaDbEntityFilingSteps.h"
#include "KaError.h"

#include <cmath>
#include <iterator>

namespace
{
// Decides which member holds a value and which filer call carries it. kColor is chosen for DWG
// files alone; DXF treats group 62 as a 16-bit index.
enum class Kind
{
  kInt16,
  kInt8,
  kInt32,
  kReal,
  kText,
  kId,
  kBool,
  kColor,
};

Kind kindOf(int code)
{
  if (code == 40)
    return Kind::kReal;
  if (code == 90)
    return Kind::kInt32;
  if (code == 280)
    return Kind::kInt8;
  if (code == 290)
    return Kind::kBool;
  if (code == 1 || code == 3 || code == 300)
    return Kind::kText;
  if (code == 340)
    return Kind::kId;
  // Codes not listed above, such as 62, 70 and 71, are 16-bit integers.
  return Kind::kInt16;
}
// The table order is the DXF order, as dxfRead and dxfOut walk it from the top. The last two
// fields are in DWG files from kDHL_2018 on.
constexpr KaDbViewStyleLayout::Field kModelDoc[] = {
    {L"version", 70, false, false},
    {L"description", 3, false, false},
    {L"modified", 290, false, false},
    {L"display name", 300, true, false, KaDb::kDHL_2018},
    {L"flags", 90, true, false, KaDb::kDHL_2018},
};
// Positions in kModelDoc, so inserting or moving a field there means changing this list too.
constexpr std::size_t kModelDocDwg[] = {0, 1, 2, 3, 4};
constexpr KaDbViewStyleLayout::Field kRenderSettings[] = {
    {L"version", 90, false, false},           {L"name", 1, false, false},
    {L"materials", 290, false, false},        {L"texture sampling", 290, false, false},
    {L"back faces", 290, false, false},       {L"shadows", 290, false, false},
    {L"preview image", 1, false, false},      {L"description", 1, false, false},
    {L"display index", 90, false, false},
};
constexpr auto kRenderSettingsDwg = kaFieldsInOrder<std::size(kRenderSettings)>();
} // namespace

const KaDbViewStyleLayout& KaDbViewStyleLayout::renderSettings()
{
  static const KaDbViewStyleLayout layout(kRenderSettings, std::size(kRenderSettings), kRenderSettingsDwg.data(),
                                          kRenderSettingsDwg.size());
  return layout;
}

const KaDbViewStyleLayout& KaDbViewStyleLayout::none()
{
  // An array cannot have zero elements, so one entry stands here; the count of 0 keeps it from
  // being read.
  static constexpr std::size_t kNoOrder[1] = {0};
  static const KaDbViewStyleLayout layout(nullptr, 0, kNoOrder, 0);
  return layout;
}

const KaDbViewStyleLayout& KaDbViewStyleLayout::modelDoc()
{
  static const KaDbViewStyleLayout layout(kModelDoc, std::size(kModelDoc), kModelDocDwg, std::size(kModelDocDwg));
  return layout;
}

// Required fields start present and optional ones absent. Fields of group 71 number the parts 0,
// 1, 2 and so on, in table order.
KaDbViewStyleLayout::Values KaDbViewStyleLayout::defaults() const
{
  Values v;
  v.values.resize(m_count);
  KaInt64 part = 0;
  for (std::size_t i = 0; i < m_count; ++i)
  {
    v.values[i].present = !m_pFields[i].optional;
    if (m_pFields[i].code == 71)
      v.values[i].integer = part++;
  }
  return v;
}

// Matches one group against the table from the cursor on. False means the group does not fit here;
// nothing has then been read from the filer and the cursor has not moved.
bool KaDbViewStyleLayout::dxfRead(Values& v, KaDbDxfFiler* pFiler, int code) const
{
  if (v.values.size() != m_count)
    v.values.resize(m_count);
  // The reals after a count.
  if (code == 40 && v.cursor > 0 && m_pFields[v.cursor - 1].countedReals)
  {
    Value& list = v.values[v.cursor - 1];
    // Group 40 belongs to the list until it is full: after a count of 2, the first two reals join
    // the list and a third is matched as a field of its own.
    if (list.reals.size() < static_cast<std::size_t>(list.integer))
    {
      list.reals.push_back(pFiler->rdDouble());
      return true;
    }
  }
  std::size_t at = v.cursor;
  // Optional fields may be passed over, but a required one stops the search. In the modelDoc
  // layout with the cursor on the display name, group 90 marks that name absent, fills the flags
  // and moves the cursor to 5.
  while (at < m_count && m_pFields[at].code != code && m_pFields[at].optional)
    v.values[at++].present = false;
  if (at >= m_count || m_pFields[at].code != code)
    return false;
  Value& value = v.values[at];
  // Starts afresh, so that a default or an earlier list does not linger.
  value = Value();
  value.present = true;
  switch (kindOf(code))
  {
  case Kind::kReal: value.real = pFiler->rdDouble(); break;
  case Kind::kInt32: value.integer = pFiler->rdInt32(); break;
  case Kind::kInt8: value.integer = pFiler->rdInt8(); break;
  case Kind::kBool: value.integer = pFiler->rdBool() ? 1 : 0; break;
  case Kind::kText: value.text = pFiler->rdString(); break;
  case Kind::kId: value.id = pFiler->rdObjectId(); break;
  default:
    value.integer = pFiler->rdInt16();
    if (code == 62 && value.integer >= 0 && value.integer <= 257)
      value.color.setColorIndex(static_cast<KaUInt16>(value.integer));
    break;
  }
  // Refused before the cursor moves on, so no list is collected for a negative or huge count.
  if (m_pFields[at].countedReals && (value.integer < 0 || value.integer > 4096))
    throw KaError(eInvalidInput, KaString(L"a count of angles beyond what a view style holds"));
  v.cursor = at + 1;
  return true;
}

// Tells whether the values may end here: no required field is left from the cursor on, and if the
// last field read was a count, its reals have all come. A count of 3 with two reals is not
// complete.
bool KaDbViewStyleLayout::complete(const Values& v) const
{
  for (std::size_t i = v.cursor; i < m_count; ++i)
    if (!m_pFields[i].optional)
      return false;
  if (v.cursor > 0 && m_pFields[v.cursor - 1].countedReals)
    return v.values[v.cursor - 1].reals.size() == static_cast<std::size_t>(v.values[v.cursor - 1].integer);
  return true;
}

void KaDbViewStyleLayout::dxfOut(const Values& v, KaDbDxfFiler* pFiler) const
{
  for (std::size_t i = 0; i < m_count && i < v.values.size(); ++i)
  {
    const Value& value = v.values[i];
    if (!value.present)
      continue;
    const int code = m_pFields[i].code;
    switch (kindOf(code))
    {
    case Kind::kReal: pFiler->wrDouble(code, value.real); break;
    case Kind::kInt32:
      // The length of the list is written, not the stored number, so the count agrees with the
      // reals that follow.
      pFiler->wrInt32(code, m_pFields[i].countedReals ? static_cast<KaInt32>(value.reals.size())
                                                      : static_cast<KaInt32>(value.integer));
      break;
    case Kind::kInt8: pFiler->wrInt8(code, static_cast<KaInt8>(value.integer)); break;
    case Kind::kBool: pFiler->wrBool(code, value.integer != 0); break;
    case Kind::kText: pFiler->wrString(code, value.text); break;
    case Kind::kId: pFiler->wrObjectId(code, value.id); break;
    default: pFiler->wrInt16(code, static_cast<KaInt16>(value.integer)); break;
    }
    for (double r : value.reals)
      pFiler->wrDouble(40, r);
  }
}

// Needs the values already sized to the table, as dwgIn leaves them. The file has no presence
// marks, so a field that its version holds is marked present.
void KaDbViewStyleLayout::dwgInFile(Values& v, KaDbDwgFiler* pFiler) const
{
  // The part numbers DWG files leave out count up from 0, as DXF gives them.
  KaInt64 part = 0;
  for (std::size_t i = 0; i < m_count; ++i)
    if (m_pFields[i].code == 71)
    {
      v.values[i].present = true;
      v.values[i].integer = part++;
    }
  for (std::size_t k = 0; k < m_dwgCount; ++k)
  {
    const std::size_t i = m_pDwgOrder[k];
    const Field& field = m_pFields[i];
    Value& value = v.values[i];
    // An older file has nothing to read for this field, and the value stays absent.
    if (pFiler->dwgVersion() < field.dwgFrom)
      continue;
    value.present = true;
    switch (field.code == 62 ? Kind::kColor : kindOf(field.code))
    {
    case Kind::kReal: value.real = pFiler->rdDouble(); break;
    case Kind::kInt32: value.integer = pFiler->rdInt32(); break;
    case Kind::kInt8: value.integer = pFiler->rdUInt8(); break;
    case Kind::kBool: value.integer = pFiler->rdBool() ? 1 : 0; break;
    case Kind::kText: value.text = pFiler->rdString(); break;
    case Kind::kId: value.id = pFiler->rdHardPointerId(); break;
    case Kind::kColor:
      value.color.dwgIn(pFiler);
      // The index is copied out of the colour because DXF output writes the integer.
      value.integer = value.color.colorIndex();
      break;
    default: value.integer = pFiler->rdInt16(); break;
    }
    if (field.countedReals)
    {
      if (value.integer < 0 || value.integer > 4096)
        throw KaError(eInvalidInput, KaString(L"a count of angles beyond what a view style holds"));
      for (KaInt64 n = 0; n < value.integer; ++n)
        value.reals.push_back(pFiler->rdDouble());
    }
  }
}

// Writes absent fields as well, since the reader has no mark to tell it that one is missing; just
// the version leaves a field out.
void KaDbViewStyleLayout::dwgOutFile(const Values& v, KaDbDwgFiler* pFiler) const
{
  for (std::size_t k = 0; k < m_dwgCount; ++k)
  {
    const std::size_t i = m_pDwgOrder[k];
    const Field& field = m_pFields[i];
    if (pFiler->dwgVersion() < field.dwgFrom)
      continue;
    const Value value = i < v.values.size() ? v.values[i] : Value();
    switch (field.code == 62 ? Kind::kColor : kindOf(field.code))
    {
    case Kind::kReal: pFiler->wrDouble(value.real); break;
    case Kind::kInt32:
      pFiler->wrInt32(field.countedReals ? static_cast<KaInt32>(value.reals.size()) : static_cast<KaInt32>(value.integer));
      break;
    case Kind::kInt8: pFiler->wrUInt8(static_cast<KaUInt8>(value.integer)); break;
    case Kind::kBool: pFiler->wrBool(value.integer != 0); break;
    case Kind::kText: pFiler->wrString(value.text); break;
    case Kind::kId: pFiler->wrHardPointerId(value.id); break;
    case Kind::kColor:
    {
      // A colour DXF gave only by its index (or not at all: by layer) is that index.
      KaCmColor color = value.color;
      if (!value.present)
        color = KaCmColor();
      else if (color.colorIndex() != value.integer && value.integer >= 0 && value.integer <= 257)
        color.setColorIndex(static_cast<KaUInt16>(value.integer));
      color.dwgOut(pFiler);
      break;
    }
    default: pFiler->wrInt16(static_cast<KaInt16>(value.integer)); break;
    }
    for (double r : value.reals)
      pFiler->wrDouble(r);
  }
}

void KaDbViewStyleLayout::dwgIn(Values& v, KaDbDwgFiler* pFiler) const
{
  v.values.assign(m_count, Value());
  // Nothing is left to read, so complete finds no required field missing.
  v.cursor = m_count;
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    if (!hasDwgFileForm())
      throw KaError(eNotImplementedYet, KaString(L"the DWG file form of this object's fields"));
    dwgInFile(v, pFiler);
    return;
  }
  // Other filers get each value with its presence mark, in table order, so an absent field comes
  // back absent. The order of the calls must match dwgOut.
  for (std::size_t i = 0; i < m_count; ++i)
  {
    Value& value = v.values[i];
    value.present = pFiler->rdBool();
    value.integer = pFiler->rdInt64();
    value.real = pFiler->rdDouble();
    value.text = pFiler->rdString();
    value.id = pFiler->rdHardPointerId();
    value.color.dwgInAsTrueColor(pFiler);
    const KaInt32 n = pFiler->rdInt32();
    if (n < 0)
      throw KaError(eInvalidInput, KaString(L"view style list size"));
    for (KaInt32 k = 0; k < n; ++k)
      value.reals.push_back(pFiler->rdDouble());
  }
}

void KaDbViewStyleLayout::dwgOut(const Values& v, KaDbDwgFiler* pFiler) const
{
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    if (!hasDwgFileForm())
      throw KaError(eNotImplementedYet, KaString(L"the DWG file form of this object's fields"));
    dwgOutFile(v, pFiler);
    return;
  }
  for (std::size_t i = 0; i < m_count; ++i)
  {
    // A list shorter than the table is filled out with empty values, so dwgIn finds one for each
    // field.
    const Value value = i < v.values.size() ? v.values[i] : Value();
    pFiler->wrBool(value.present);
    pFiler->wrInt64(value.integer);
    pFiler->wrDouble(value.real);
    pFiler->wrString(value.text);
    pFiler->wrHardPointerId(value.id);
    value.color.dwgOutAsTrueColor(pFiler);
    pFiler->wrInt32(static_cast<KaInt32>(value.reals.size()));
    for (double r : value.reals)
      pFiler->wrDouble(r);
  }
}

KaResult KaDbViewStyleLayout::assign(Values& v, const Values& values) const
{
  // Values of another length do not fit this table; they are refused and v keeps what it had.
  if (values.values.size() != m_count)
    return eInvalidInput;
  v = values;
  // A count says how many reals follow it; the part numbers count the parts, as files give them.
  KaInt64 part = 0;
  for (std::size_t i = 0; i < m_count; ++i)
    if (m_pFields[i].countedReals)
      v.values[i].integer = static_cast<KaInt64>(v.values[i].reals.size());
    else if (m_pFields[i].code == 71)
      v.values[i].integer = part++;
    else if (m_pFields[i].code == 62)
    {
      // The index is the colour unless a true colour is given.
      Value& value = v.values[i];
      if (value.color.isByColor())
        value.integer = value.color.colorIndex();
      else if (value.integer >= 0 && value.integer <= 257)
        value.color.setColorIndex(static_cast<KaUInt16>(value.integer));
    }
  return eOk;
}

void KaDbViewStyleLayout::audit(Values& v, KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* dxfName) const
{
  for (std::size_t i = 0; i < m_count && i < v.values.size(); ++i)
  {
    Value& value = v.values[i];
    if (m_pFields[i].code == 40 && value.present && !std::isfinite(value.real))
    {
      kaEntityAuditFinding(pAudit, id, dxfName, KaString(m_pFields[i].name) + L" " + kaEntityText(value.real),
                           KaString(L"not finite"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        value.real = 0.0;
    }
  }
}

// Finds the field that uses a group code for the n-th time, counting from 0, or returns m_count
// when there are too few. In the render settings table, code 290 with n = 1 gives 3, the texture
// sampling.
std::size_t KaDbViewStyleLayout::find(int code, int n) const
{
  for (std::size_t i = 0; i < m_count; ++i)
    if (m_pFields[i].code == code && n-- == 0)
      return i;
  return m_count;
}
