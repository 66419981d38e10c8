#include "KaLineTypeBuilder.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbLinetypeTableRecordImpl.h"
#include "KaDbSymbolTable.h"
#include "KaError.h"
#include "KaError_DuplicateRecordName.h"
#include "KaStringCutter.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"

#include <cwchar>
#include <cwctype>

namespace
{
// The first live text style (in table order) whose file is the shape file, case ignored.
KaDbObjectId styleOfShapeFile(KaDbSymbolTable* pStyles, const KaString& shapeFile)
{
  for (KaDbSymbolTableIteratorPtr pIt = pStyles->newIterator(true, true); !pIt->done(); pIt->step(true, true))
  {
    KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForRead).get());
    if (!pStyle.isNull() && pStyle->fileName().iCompare(shapeFile.c_str()) == 0)
      return pStyle->objectId();
  }
  return KaDbObjectId();
}

KaDbObjectId addShapeFileStyle(KaDbSymbolTable* pStyles, const KaString& shapeFile)
{
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::createObject();
  pStyle->setIsShapeFile(true);
  pStyle->setFileName(shapeFile);
  pStyle->setTextSize(0.0);
  return pStyles->add(pStyle.get());
}

constexpr double kPi = 3.141592653589793;
constexpr wchar_t kProtectedComma = 1;

bool isBlank(wchar_t c)
{
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v';
}

double toNumber(const KaString& text)
{
  return std::wcstod(text.c_str(), nullptr);
}

// Removes a trailing "]"; whether there was one.
bool cutClosing(KaString& field)
{
  if (field.isEmpty() || field[field.getLength() - 1] != L']')
    return false;
  field = field.left(field.getLength() - 1);
  return true;
}

// Commas inside the quoted texts of "[\"...\"" elements stand in for themselves while the line is cut.
KaString protectQuotedTexts(const KaString& line, bool& protectedAny)
{
  std::wstring s = line.str();
  std::size_t pos = 0;
  while ((pos = s.find(L"[\"", pos)) != std::wstring::npos)
  {
    const std::size_t close = s.find(L'"', pos + 2);
    if (close == std::wstring::npos)
      break; // no closing quote: left as it is, the parse decides
    for (std::size_t i = pos + 2; i < close; ++i)
    {
      if (s[i] == L',')
      {
        s[i] = kProtectedComma;
        protectedAny = true;
      }
    }
    pos = close + 1;
  }
  return KaString(std::move(s));
}

void restoreCommas(KaString& text)
{
  for (wchar_t& c : text.str())
    if (c == kProtectedComma)
      c = L',';
}

// One pattern element against one character; *pStep is the element's length.
bool matchChar(wchar_t text, const wchar_t* p, const wchar_t* pEnd, int* pStep)
{
  *pStep = 1;
  const wchar_t c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text)));
  switch (*p)
  {
  case L'?':
    return true;
  case L'#':
    return std::iswdigit(static_cast<wint_t>(c)) != 0;
  case L'@':
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
  case L'.':
    return std::iswalnum(static_cast<wint_t>(c)) == 0;
  case L'`':
    if (p + 1 < pEnd)
    {
      *pStep = 2;
      ++p;
    }
    [[fallthrough]];
  default:
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p))) == c;
  }
}

// Every element but '*' takes exactly one character, so on a mismatch only the last '*' needs to take
// one more: the match stays linear in the text times the pattern, however many stars the pattern has.
bool matchOne(const wchar_t* t, const wchar_t* p, const wchar_t* pEnd)
{
  const wchar_t* pStar = nullptr;
  const wchar_t* tStar = nullptr;
  for (;;)
  {
    if (p < pEnd && *p == L'*')
    {
      while (p < pEnd && *p == L'*')
        ++p;
      pStar = p;
      tStar = t;
      continue;
    }
    int step = 1;
    if (*t && p < pEnd && matchChar(*t, p, pEnd, &step))
    {
      p += step;
      ++t;
      continue;
    }
    if (!*t && p == pEnd)
      return true;
    if (!pStar || !*tStar)
      return false;
    p = pStar;
    t = ++tStar;
  }
}
} // namespace

bool kaWcMatchNoCase(const KaString& text, const KaString& pattern)
{
  const wchar_t* p = pattern.c_str();
  const wchar_t* const pStop = p + pattern.getLength();
  while (p <= pStop)
  {
    const wchar_t* pEnd = p;
    while (pEnd < pStop && *pEnd != L',')
    {
      if (*pEnd == L'`' && pEnd + 1 < pStop)
        ++pEnd;
      ++pEnd;
    }
    const bool negate = p < pEnd && *p == L'~';
    const bool matched = matchOne(text.c_str(), negate ? p + 1 : p, pEnd);
    if (matched != negate)
      return true;
    p = pEnd + 1;
  }
  return false;
}

bool KaLineTypeBuilder::prepareString(KaString& line)
{
  std::wstring& s = line.str();
  std::size_t start = 0;
  while (start < s.size() && isBlank(s[start]))
    ++start;
  s.erase(0, start);
  const std::size_t comment = s.find(L";;");
  if (comment != std::wstring::npos)
    s.erase(comment);
  return s.empty();
}

bool KaLineTypeBuilder::tryMeAsNameDescription(const KaString& line)
{
  if (line.isEmpty() || line[0] != L'*')
    return false;
  KaStringCutter cutter(line.mid(1));
  KaString name;
  m_description.empty();
  if (!cutter.getNext(name))
    cutter.getDescription(m_description);
  m_name = name;
  if (m_description.getLength() > kMaxDescription)
    m_description = m_description.left(kMaxDescription);
  return true;
}

bool KaLineTypeBuilder::isEqName(const KaString& pattern) const
{
  return kaWcMatchNoCase(m_name, pattern);
}

void KaLineTypeBuilder::resetElement()
{
  m_offset = KaGeVector2d();
  m_ucsOriented = false;
  m_upright = false;
  m_rotation = 0.0;
  m_scale = 1.0;
  m_isShape = false;
  m_styleId.setNull();
  m_text.empty();
  m_shapeFile.empty();
  m_inElement = false;
}

bool KaLineTypeBuilder::tryMeAsInfoAndAdd2Table(const KaString& line, KaDbSymbolTable* pLinetypes,
                                                KaDbSymbolTable* pStyles, int duplicateMode)
{
  bool protectedAny = false;
  const KaString text = !line.isEmpty() && line[0] == L'A' ? protectQuotedTexts(line, protectedAny) : line;
  KaStringCutter cutter(text);
  KaString field;
  bool last = cutter.getNext(field);
  if (last)
    return false; // no comma: not a pattern line

  KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::createObject();
  if (pRecord.isNull())
    throw KaError(eNullObjectPointer);
  if (field.iCompare(L"A") == 0)
    pRecord->setIsScaledToFit(false);
  else if (field.iCompare(L"S") == 0)
    pRecord->setIsScaledToFit(true);
  else
    return false;
  pRecord->setName(m_name);
  pRecord->setComments(m_description);
  pRecord->setNumDashes(12);
  int index = -1;
  double patternLength = 0.0;

  while (!last)
  {
    last = cutter.getNext(field);
    resetElement();
    if (field.isEmpty() || field[0] != L'[')
    {
      ++index;
      if (index >= pRecord->numDashes())
        KaDbLinetypeTableRecordImpl::resizeDashes(pRecord.get(), index + 1);
      const double length = toNumber(field);
      pRecord->setDashLengthAt(index, length);
      patternLength += length < 0 ? -length : length;
      continue;
    }
    if (index < 0)
      return false; // an element belongs to the dash before it
    field = field.mid(1);
    m_inElement = true;
    bool closed = false;
    KaString second;
    if (!field.isEmpty() && field[0] == L'"')
    {
      m_text = field.getLength() >= 2 ? field.mid(1, field.getLength() - 2) : KaString();
      if (protectedAny)
        restoreCommas(m_text);
      if (last)
        return false;
      last = cutter.getNext(second);
      closed = cutClosing(second);
      m_styleId = pStyles ? pStyles->getAt(second, false) : KaDbObjectId();
    }
    else
    {
      m_text = field;
      if (last)
        return false;
      last = cutter.getNext(second);
      closed = cutClosing(second);
      m_shapeFile = second;
      m_isShape = true;
      m_styleId = pStyles ? styleOfShapeFile(pStyles, m_shapeFile) : KaDbObjectId();
    }
    while (!closed)
    {
      if (last)
        return false;
      KaString param;
      last = cutter.getNext(param);
      closed = cutClosing(param);
      if (!closed && last)
        return false;
      if (param.getLength() < 3 || param[1] != L'=')
        return false;
      const double value = toNumber(param.mid(2));
      switch (std::towupper(static_cast<wint_t>(param[0])))
      {
      case L'A':
        m_ucsOriented = true;
        m_rotation = value * kPi / 180.0;
        break;
      case L'R':
        m_ucsOriented = false;
        m_rotation = value * kPi / 180.0;
        break;
      case L'U':
        m_upright = true;
        m_rotation = value * kPi / 180.0;
        break;
      case L'S':
        m_scale = value;
        break;
      case L'X':
        m_offset.x = value;
        break;
      case L'Y':
        m_offset.y = value;
        break;
      default:
        return false;
      }
    }
    if (m_isShape)
    {
      // A shape file no style uses yet gets an unnamed shape-file style of its own; it stays even when
      // the line then fails.
      if (m_styleId.isNull())
        m_styleId = pStyles ? addShapeFileStyle(pStyles, m_shapeFile) : KaDbObjectId();
      if (m_styleId.isNull())
        return false;
      const int number = KaDbTextStyleTableRecordImpl::shapeIndexByName(m_styleId, m_text);
      if (number <= 0 || number > 0xFFFF)
        return false;
      pRecord->setShapeNumberAt(index, static_cast<KaUInt16>(number));
    }
    else if (m_styleId.isNull())
      return false;
    else
      pRecord->setTextAt(index, m_text);
    pRecord->setShapeStyleAt(index, m_styleId);
    pRecord->setShapeOffsetAt(index, m_offset);
    pRecord->setShapeIsUcsOrientedAt(index, m_ucsOriented);
    pRecord->setShapeIsUprightAt(index, m_upright);
    pRecord->setShapeRotationAt(index, m_rotation);
    pRecord->setShapeScaleAt(index, m_scale);
  }

  KaDbLinetypeTableRecordImpl::resizeDashes(pRecord.get(), index + 1);
  pRecord->setPatternLength(patternLength);
  try
  {
    pLinetypes->add(pRecord.get());
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    if (duplicateMode == 1)
      return true;
    if (duplicateMode != 2)
      throw;
    KaDbLinetypeTableRecordPtr pExisting =
        KaDbLinetypeTableRecord::cast(e.existingRecordId().openObject(KaDb::kForWrite).get());
    if (pExisting.isNull())
      throw;
    pExisting->copyFrom(pRecord.get());
  }
  return true;
}
