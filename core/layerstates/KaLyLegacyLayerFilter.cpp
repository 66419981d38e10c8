/*
 * Reads an older layer filter from its fixed run of items and turns it into the text of a filter
 * expression. read fills the fields, then expression joins one part per field with AND, leaving
 * out parts that set no condition. For layers "A,B", colours "*" and flags 1 with the rest empty,
 * the result is (NAME=="A" OR NAME=="B") AND OFF=="False".
 */
#include "KaLyLegacyLayerFilter.h"

#include <vector>

#include "KaDbDxfFiler.h"

namespace
{
bool readString(KaDbDxfFiler* pFiler, KaString& value)
{
  if (pFiler->atEOF() || pFiler->nextItem() != 1)
    return false;
  pFiler->rdString(value);
  return true;
}

// "a,b" -> (PREFIX"a" OR PREFIX"b"); empty for an empty list and for "*".
std::wstring listPart(const wchar_t* pPrefix, const KaString& list)
{
  const std::wstring& s = list.str();
  if (s.empty() || s == L"*")
    return std::wstring();
  std::vector<std::wstring> pieces;
  std::size_t start = 0;
  for (;;)
  {
    const std::size_t comma = s.find(L',', start);
    std::wstring piece = s.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    // Empty pieces, as in "a,,b", are skipped.
    if (!piece.empty())
    {
      if (piece[0] != L'"' && piece[0] != L'\'')
      {
        piece.insert(0, 1, L'"');
        if (piece.back() != L'"' || piece.size() == 1)
          piece += L'"';
      }
      pieces.push_back(pPrefix + piece);
    }
    if (comma == std::wstring::npos)
      break;
    start = comma + 1;
  }
  std::wstring joined;
  for (const std::wstring& piece : pieces)
    joined += (joined.empty() ? L"" : L" OR ") + piece;
  // Brackets keep the alternatives together once expression joins the parts with AND.
  return pieces.size() > 1 ? L"(" + joined + L")" : joined;
}

// A state is tested only when its presence bit is set; the value bit then picks the text. 0x1
// gives OFF=="False" and 0x3 OFF=="True", while 0x4 gives FROZEN=="True" and 0xC FROZEN=="False";
// 0x2 alone gives nothing.
std::wstring flagPart(int flags)
{
  struct Row
  {
    int presence;
    int value;
    const wchar_t* variable;
    const wchar_t* whenSet;
    const wchar_t* otherwise;
  };
  static const Row kRows[] = {
      {0x1, 0x2, L"OFF", L"True", L"False"},           {0x4, 0x8, L"FROZEN", L"False", L"True"},
      {0x10, 0x20, L"VPFROZEN", L"False", L"True"},    {0x40, 0x80, L"NEWVPFROZEN", L"False", L"True"},
      {0x100, 0x200, L"LOCKED", L"False", L"True"},    {0x400, 0x800, L"PLOTTABLE", L"False", L"True"},
  };
  std::wstring part;
  for (const Row& row : kRows)
    if (flags & row.presence)
      part += std::wstring(part.empty() ? L"" : L" AND ") + row.variable + L"==\"" +
              ((flags & row.value) ? row.whenSet : row.otherwise) + L"\"";
  return part;
}
} // namespace

// On false the fields read so far stay filled, so the object must not be used then.
bool KaLyLegacyLayerFilter::read(KaDbDxfFiler* pFiler)
{
  if (!readString(pFiler, m_name) || !readString(pFiler, m_layers) || !readString(pFiler, m_colors) ||
      !readString(pFiler, m_linetypes))
    return false;
  if (pFiler->atEOF() || pFiler->nextItem() != 70)
    return false;
  m_flags = pFiler->rdInt16();
  return readString(pFiler, m_lineWeights) && readString(pFiler, m_plotStyles);
}

KaString KaLyLegacyLayerFilter::expression() const
{
  std::wstring lineWeights = listPart(L"LINEWEIGHT==", m_lineWeights);
  // The unit is removed because lineweights are matched as bare numbers: "0.25 mm" becomes "0.25".
  for (std::size_t at; (at = lineWeights.find(L" mm")) != std::wstring::npos;)
    lineWeights.erase(at, 3);
  const std::wstring parts[] = {listPart(L"NAME==", m_layers),      listPart(L"COLOR==", m_colors),
                                listPart(L"LINETYPE==", m_linetypes), flagPart(m_flags),
                                lineWeights,                         listPart(L"PLOTSTYLENAME==", m_plotStyles)};
  std::wstring joined;
  for (const std::wstring& part : parts)
    if (!part.empty())
      joined += (joined.empty() ? L"" : L" AND ") + part;
  return KaString(joined);
}
