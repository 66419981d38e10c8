/*
 * Carries the modeler data of an entity between DXF groups, DWG bits and in-memory filers without
 * interpreting the geometry. The state is held in up to three forms: the enciphered text lines,
 * the bits of a DWG file with their version, and the binary form handed over after a load. Reading
 * fills the bits or the lines, and textFromDwgBits derives lines from bits where they hold text.
 * Writing picks the first form that suits the target version, converting between text and binary
 * through KaSatSabConverter when needed. DXF output warns when it must leave the data out, while
 * DWG file output throws.
 */
#include "KaDbModelerGeometryImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbDatabase.h"
#include "KaDwgStream.h"
#include "KaSatSabConverter.h"

#include "KaStaticRxObject.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

namespace
{
// Versions without a case of their own, 2010 among them, get AC1024.
const wchar_t* versionName(int version)
{
  switch (version)
  {
  case KaDb::kDHL_R13: return L"AC1012";
  case KaDb::kDHL_R14: return L"AC1014";
  case KaDb::kDHL_2000: return L"AC1015";
  case KaDb::kDHL_2004: return L"AC1018";
  case KaDb::kDHL_2007: return L"AC1021";
  case KaDb::kDHL_2013: return L"AC1027";
  case KaDb::kDHL_2018: return L"AC1032";
  default: return L"AC1024";
  }
}

// The revision GUID as DWG files give it: a long, two shorts and eight bytes.
bool readGuid(KaDwgStream& s, KaString& guid)
{
  // The fields are read as signed integers and made unsigned of the same width, so that a high bit
  // neither extends the value nor breaks the fixed width of the hex digits.
  const auto data1 = static_cast<KaUInt32>(s.rdInt32());
  const auto data2 = static_cast<KaUInt16>(s.rdInt16());
  const auto data3 = static_cast<KaUInt16>(s.rdInt16());
  KaUInt8 data4[8];
  for (KaUInt8& b : data4)
    b = s.rdUInt8();
  guid.format(L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", data1, data2, data3, data4[0], data4[1], data4[2],
              data4[3], data4[4], data4[5], data4[6], data4[7]);
  return true;
}

// The inverse of readGuid: the text is split into the same long, two shorts and eight bytes.
// Throws before anything is written when the text is malformed, so no half GUID gets into the
// file.
void writeGuid(KaDbDwgFiler* pFiler, const KaString& guid)
{
  unsigned data1 = 0, data2 = 0, data3 = 0, data4[8] = {};
  int end = 0;
  const std::wstring text(guid.c_str());
  const int n = std::swscanf(text.c_str(), L"{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &data1, &data2, &data3, &data4[0],
                             &data4[1], &data4[2], &data4[3], &data4[4], &data4[5], &data4[6], &data4[7], &end);
  // Since %8x and its like also accept fewer digits, eleven fields alone prove too little. The
  // text must also be consumed to its end and be 38 characters long: 32 digits, 4 hyphens and 2
  // braces.
  if (n != 11 || end != static_cast<int>(text.size()) || text.size() != 38)
    throw KaError(eInvalidInput, KaString(L"revision GUID \"") + guid + L"\" is no GUID");
  pFiler->wrInt32(static_cast<KaInt32>(data1));
  pFiler->wrInt16(static_cast<KaInt16>(data2));
  pFiler->wrInt16(static_cast<KaInt16>(data3));
  for (unsigned b : data4)
    pFiler->wrUInt8(static_cast<KaUInt8>(b));
}

// The part after the data, as files without wires or silhouettes of their own give it, then from 2007 the
// revision GUID between two longs files give as 0; false when the bits hold another form.
bool readAfterData(KaDwgStream& s, int version, bool& hasGuid, KaString& guid)
{
  // Without a wireframe none of the fields inside this block are filed, and the next bit read is
  // the one after it.
  if (s.rdBool()) // wireframe
  {
    if (s.rdBool())
      s.rdPoint3d();
    s.rdInt32(); // isolines
    // The count is filed only when the bit before it is set, so the short circuit keeps the stream
    // in step. A count of 0 is accepted, as no wire records follow it.
    if (s.rdBool() && s.rdInt32() != 0)
      return false; // wires
    if (s.rdInt32() != 0)
      return false; // silhouettes
  }
  if (!s.rdBool())
    return false; // further data of a form not known here
  if (version < KaDb::kDHL_2007)
    return true;
  s.rdInt32();
  hasGuid = s.rdBool();
  // The GUID's bits are there whether or not hasGuid is set, so they are read in both cases;
  // skipping them would shift the long that follows.
  readGuid(s, guid);
  s.rdInt32();
  return true;
}
} // namespace

// Takes one group of the modeler data and returns false for a code it doesn't own, with the value
// left unread. Text groups are appended in file order, which bytesOfText depends on to join the
// continued lines.
bool KaDbModelerGeometryImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 70:
    m_modelerVersion = pFiler->rdInt16();
    return true;
  case 1:
  case 3:
    m_text.emplace_back(static_cast<KaInt16>(groupCode), pFiler->rdString());
    return true;
  case 290:
    m_hasGuid = pFiler->rdBool();
    // The group's presence, not its value, marks the data as held in ACDSDATA. dwgOutData and
    // dxfOutData use the mark later to choose a form or a warning.
    if (pFiler->dwgVersion() >= KaDb::kDHL_2013)
      m_dataInSection = true;
    return true;
  case 2:
    m_guid = pFiler->rdString();
    return true;
  default:
    return false;
  }
}

// Reports a modeler format outside 1 and 2, and lines that begin with a continuation. The findings
// are reported in either case, but the members change only when the audit is to fix errors.
void KaDbModelerGeometryImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  // The kind's DXF name (a record outside a drawing names the kinds together).
  const KaRxClass* pClass = m_id.isNull() ? nullptr : m_id.objectClass();
  const KaString kind = pClass && !pClass->dxfName().isEmpty() ? pClass->dxfName() : KaString(L"MODELER");
  const wchar_t* dxfName = kind.c_str();
  if (m_modelerVersion != 1 && m_modelerVersion != 2)
  {
    kaEntityAuditFinding(pAudit, m_id, dxfName, KaString().format(L"modeler format %d", int(m_modelerVersion)),
                         KaString(L"neither 1 nor 2"), KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_modelerVersion = 1;
  }
  if (!m_text.empty() && m_text.front().first != 1)
  {
    kaEntityAuditFinding(pAudit, m_id, dxfName, KaString(L"modeler data"),
                         KaString(L"begins with a continued line"), KaString(L"begins a line"));
    // Only the group code changes; the characters stay. A first group of 3 has no line to
    // continue, and setting it to 1 makes it the start of one.
    if (pAudit->fixErrors())
      m_text.front().first = 1;
  }
}

// Settles first which text can be written and whether the data belongs in ACDSDATA, then writes
// the groups, and last warns of what was left out. The entity's own members stay unchanged, a
// converted text living only in this call.
void KaDbModelerGeometryImpl::dxfOutData(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler) const
{
  const KaString kind = pEntity->isA()->dxfName();
  const wchar_t* dxfName = kind.c_str();
  const int version = pFiler->dwgVersion();
  // A file of 2013 or later kept the binary form: older versions hold the text form in the entity.
  Text converted;
  // Shared by both conversions without a clash: textFromAsm runs only when m_text is empty,
  // asmFromText only when it isn't.
  std::string why;
  const bool fromAsm = m_text.empty() && !m_asm.empty() && version <= KaDb::kDHL_2010;
  const bool convertedOk = fromAsm && textFromAsm(converted, why);
  const Text& text = convertedOk ? converted : m_text;
  // From 2013 the file module's section ACDSDATA holds the binary form, made of the text where it converts.
  std::vector<KaUInt8> sab;
  // The conversion is a trial: sab is dropped, and only its success counts here. The order of the
  // conditions spares it for older versions, for filers other than files and for an entity without
  // lines.
  const bool inSection = version >= KaDb::kDHL_2013 && pFiler->filerType() == KaDb::kFileFiler && !m_text.empty() &&
                         asmFromText(sab, why);
  // Up to 2010 group 70 is written even when there are no lines. From 2013 the groups appear only
  // if there is text that didn't go to the section, which includes output through a filer that is
  // not a file.
  if (version <= KaDb::kDHL_2010 || (!text.empty() && !inSection))
  {
    pFiler->wrInt16(70, m_modelerVersion);
    for (const auto& [code, line] : text)
      pFiler->wrString(code, line);
  }
  // Kept rather than dropped, but readers of these versions look for it in ACDSDATA only.
  if (pFiler->filerType() == KaDb::kFileFiler && version >= KaDb::kDHL_2013 && !text.empty() && !inSection)
    kaEntityWarn(pEntity, dxfName,
                 KaString(L"modeler data written in the entity in its text form, not in section ACDSDATA where DXF ") +
                     versionName(version) + L" readers look for it (" + KaString(why.c_str()) + L")");
  // Reached with nothing to write as text. The cases go from the most specific reason to the most
  // general, so that one warning at most is given: a failed conversion, data held in a section,
  // then DWG bits that gave no lines.
  if (pFiler->filerType() == KaDb::kFileFiler && text.empty())
  {
    if (fromAsm)
      kaEntityWarn(pEntity, dxfName,
                   KaString(L"modeler data left out, its binary form does not convert to the text form DXF ") +
                       versionName(version) + L" holds (" + KaString(why.c_str()) + L")");
    else if ((m_dataInSection || m_dataInDataStore) && version <= KaDb::kDHL_2010)
      kaEntityWarn(pEntity, dxfName,
                   KaString(L"modeler data left out, the drawing kept it in ") +
                       (m_dataInSection ? L"section ACDSDATA" : L"its data store section") + L", which DXF " +
                       versionName(version) + L" cannot hold");
    else if (m_dwgBits.bitSize() != 0 && !m_dataInDataStore)
      kaEntityWarn(pEntity, dxfName,
                   KaString(L"modeler data left out, its DWG form is not the text form DXF holds in the entity"));
  }
  if (version >= KaDb::kDHL_2007)
  {
    pFiler->wrBool(290, m_hasGuid);
    pFiler->wrString(2, m_guid);
  }
}

// Returns the lines enciphered, as m_text holds them, so that the result can stand in for m_text
// in both DXF and DWG output. On failure text is left as it was and why tells the reason.
bool KaDbModelerGeometryImpl::textFromAsm(Text& text, std::string& why) const
{
  std::string sat;
  if (!KaSatSabConverter::toText(m_asm, sat, why))
    return false;
  // Each line is enciphered by itself and its '\n' added afterwards in the clear, because
  // textOfBytes finds the lines by that character.
  std::string enciphered;
  std::size_t start = 0;
  while (start < sat.size())
  {
    const std::size_t end = sat.find('\n', start);
    enciphered += KaSatSabConverter::encipher(sat.substr(start, end - start)) + '\n';
    start = end + 1;
  }
  text = textOfBytes(enciphered);
  return true;
}

// Runs the way of textFromAsm backwards: groups to bytes, each line deciphered, then the plain
// text to binary. Callers that only want to know whether the data converts call it and drop sab.
bool KaDbModelerGeometryImpl::asmFromText(std::vector<KaUInt8>& sab, std::string& why) const
{
  if (m_text.empty())
  {
    why = "it holds no modeler data in the text form";
    return false;
  }
  std::string sat;
  try
  {
    const std::string bytes = bytesOfText(m_text);
    // bytesOfText ends its result with '\n', so find succeeds for each line and end + 1 moves
    // start forward until it reaches the size.
    for (std::size_t start = 0; start < bytes.size();)
    {
      const std::size_t end = bytes.find('\n', start);
      sat += KaSatSabConverter::decipher(bytes.substr(start, end - start)) + '\n';
      start = end + 1;
    }
  }
  catch (const KaError&)
  {
    why = "its text holds a character of more than one byte";
    return false;
  }
  // Text of older versions gets the date of the drawing's last save where the drawing knows it.
  std::string date;
  if (const KaDbDatabase* pDb = m_id.isNull() ? nullptr : m_id.database())
  {
    const KaDbDate updated = pDb->getTDUPDATE();
    // With no database, or an update year of 1900 or before, date stays empty and is passed on
    // that way.
    if (updated.year() > 1900)
    {
      static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
      static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      char text[40];
      // The weekday comes from the Julian day: 2451545, 1 January 2000, gives 2451546 % 7 = 6,
      // "Sat". The month is shifted to count from 0, so 1 gives 12 % 12 = 0, "Jan", and 12 gives
      // 23 % 12 = 11, "Dec"; the remainder keeps the index inside the table for a month of 0 as
      // well.
      std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[(updated.julianDay() + 1) % 7],
                    kMonths[(updated.month() + 11) % 12], updated.day(), updated.hour(), updated.minute(), updated.second(),
                    updated.year());
      date = text;
    }
  }
  return KaSatSabConverter::toBinary(sat, sab, why, date);
}

// Joins the groups back into lines: a 1 closes the line before it, any other code carries on
// without a break. The groups (1, "ab"), (3, "cd"), (1, "e") give "abcd\ne\n", where no caret form
// occurs.
std::string KaDbModelerGeometryImpl::bytesOfText(const Text& text)
{
  std::string bytes;
  for (const auto& [code, line] : text)
  {
    if (code == 1 && !bytes.empty())
      bytes += '\n';
    std::string value;
    for (int i = 0; i < line.getLength(); ++i)
    {
      const auto c = static_cast<KaUInt32>(line[i]);
      // The enciphered lines are bytes: a wider character has no byte to stand for it.
      if (c > 0xFF)
        throw KaError(eInvalidInput, KaString(L"modeler text holds a character of more than one byte"));
      value += static_cast<char>(c);
    }
    bytes += KaSatSabConverter::fromDxfValue(value);
  }
  bytes += '\n';
  return bytes;
}

// Splits bytes at '\n', drops a '\r' before it, and cuts each line into groups. A line of 300
// bytes that need no caret form becomes a 1 with 255 characters and a 3 with 45. A last line
// without '\n' is taken too.
KaDbModelerGeometryImpl::Text KaDbModelerGeometryImpl::textOfBytes(const std::string& bytes)
{
  Text text;
  std::size_t start = 0;
  while (start < bytes.size())
  {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    start = end + 1;
    // Each group holds at most kGroupLength characters, a caret form never split between two.
    std::size_t at = 0;
    bool first = true;
    // The body runs at least once, so an empty line still gives a group 1 with an empty string and
    // the count of lines is kept.
    do
    {
      std::string value;
      while (at < line.size())
      {
        const std::string unit = KaSatSabConverter::toDxfValue(line.substr(at, 1));
        // A byte's form goes into a group whole or not at all. After 254 characters a form of two
        // would make 256, so it waits for the next group and this one ends short.
        if (value.size() + unit.size() > kGroupLength)
          break;
        value += unit;
        ++at;
      }
      KaString piece;
      // Going through unsigned char keeps bytes from 0x80 up in the range to 0xFF. Where char is
      // signed, a direct cast would extend the sign, and bytesOfText would then refuse the
      // character.
      for (char c : value)
        piece += static_cast<wchar_t>(static_cast<unsigned char>(c));
      text.emplace_back(static_cast<KaInt16>(first ? 1 : 3), piece);
      first = false;
    } while (at < line.size());
  }
  return text;
}

// A file gives only its bits, from which the lines are derived where possible. The other filers
// give each member in the order dwgOutData writes them, so a change to one sequence needs the same
// change in the other. A negative count or size ends the read with eMakeMeProxy.
KaResult KaDbModelerGeometryImpl::dwgInData(KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    // A file's form is kept bit for bit: written back to a file of its version.
    KaBitBinaryData bits;
    kaDwgReadEndBits(pFiler, bits);
    m_dwgBits = bits;
    m_dwgVersion = pFiler->dwgVersion();
    // Cleared first because textFromDwgBits leaves the lines alone when it finds none, and lines
    // of an earlier read would then stand beside the new bits.
    m_text.clear();
    textFromDwgBits();
    return eOk;
  }
  m_modelerVersion = pFiler->rdInt16();
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    return eMakeMeProxy;
  m_text.clear();
  for (KaInt32 i = 0; i < count; ++i)
  {
    const KaInt16 code = pFiler->rdInt16();
    m_text.emplace_back(code, pFiler->rdString());
  }
  m_hasGuid = pFiler->rdBool();
  m_guid = pFiler->rdString();
  m_dataInSection = pFiler->rdBool();
  m_dwgVersion = static_cast<KaDb::DwgVersion>(pFiler->rdInt32());
  const KaInt64 nBits = pFiler->rdInt64();
  if (nBits < 0)
    return eMakeMeProxy;
  // The length is filed in bits, as the data need not end on a byte boundary. It must be set
  // before the bytes are read, since it gives the array its size.
  m_dwgBits.setBitSize(static_cast<KaUInt64>(nBits));
  if (!m_dwgBits.empty())
    pFiler->rdBytes(m_dwgBits.asArrayPtr(), static_cast<KaUInt32>(m_dwgBits.size()));
  m_dataInDataStore = pFiler->rdBool();
  const KaInt32 asmSize = pFiler->rdInt32();
  if (asmSize < 0)
    return eMakeMeProxy;
  m_asm.resize(static_cast<std::size_t>(asmSize));
  if (asmSize)
    pFiler->rdBytes(m_asm.data(), static_cast<KaUInt32>(asmSize));
  return eOk;
}

// For a file, the first form that fits is written: the kept bits, the text lines, text converted
// from the binary form, or from 2013 only what follows the data. Where none fits it throws, so
// that an entity isn't filed with its data silently missing.
void KaDbModelerGeometryImpl::dwgOutData(KaDbDwgFiler* pFiler) const
{
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    // R13 to 2004 file the data alike; 2007 changed it, and from 2013 the entity holds only what follows it.
    const KaDb::DwgVersion target = pFiler->dwgVersion();
    // Bits read from R14 can go into a 2000 file as they are, but bits from 2007 go only to 2007.
    // Those of a 2013 entity also suit 2018, provided textFromDwgBits recognized them as the part
    // after the data.
    const bool sameForm = m_dwgVersion == target || (m_dwgVersion <= KaDb::kDHL_2004 && target <= KaDb::kDHL_2004) ||
                          (m_dataInDataStore && target >= KaDb::kDHL_2013);
    if (m_dwgBits.bitSize() != 0 && sameForm)
      kaDwgWriteEndBits(pFiler, m_dwgBits);
    else if (target <= KaDb::kDHL_2010 && !m_text.empty())
      dwgOutTextForm(pFiler, m_text);
    else if (target <= KaDb::kDHL_2010 && !m_asm.empty())
    {
      Text text;
      std::string why;
      if (!textFromAsm(text, why))
        throw KaError(eNotImplementedYet, KaString(L"the text form of its modeler data (") + KaString(why.c_str()) + L")");
      dwgOutTextForm(pFiler, text);
    }
    else if (target >= KaDb::kDHL_2013 && m_dataInSection)
      dwgOutAfterData(pFiler); // the data goes to the store made of the DXF file's section ACDSDATA
    else if (target >= KaDb::kDHL_2013 && (!m_text.empty() || !m_asm.empty()))
    {
      // The file module's store holds the binary form, made of the text where the entity has that only.
      std::vector<KaUInt8> sab;
      std::string why;
      // When m_asm is there, no conversion is tried. Otherwise the text must prove convertible
      // before the entity is written, because the entity itself will hold none of the data; sab is
      // dropped here.
      if (m_asm.empty() && !asmFromText(sab, why))
        throw KaError(eNotImplementedYet, KaString(L"the binary form its modeler data needs in the data store of DWG 2013 and later (") +
                                              KaString(why.c_str()) + L")");
      dwgOutAfterData(pFiler);
    }
    else if (target >= KaDb::kDHL_2013)
      throw KaError(eNotImplementedYet, KaString(L"the data store section of DWG 2013 and later made from a source other "
                                                 L"than such a DWG file or a DXF file of 2013 or later, which hold their modeler data"));
    else if (target >= KaDb::kDHL_2007)
      throw KaError(eNotImplementedYet, KaString(L"the binary form of modeler data of DWG 2007 and 2010"));
    else if (m_dataInSection || m_dwgBits.bitSize() != 0)
      throw KaError(eNotImplementedYet, KaString(L"the text form of modeler data given in the binary form (2007 and later)"));
    else
      throw KaError(eNotImplementedYet, KaString(L"the DWG file form of empty modeler data"));
    return;
  }
  // Any filer but a file gets the full state, kept bits and binary form included, so that a copy
  // made this way can later be saved as its source could. dwgInData reads the same order.
  pFiler->wrInt16(m_modelerVersion);
  pFiler->wrInt32(static_cast<KaInt32>(m_text.size()));
  for (const auto& [code, text] : m_text)
  {
    pFiler->wrInt16(code);
    pFiler->wrString(text);
  }
  pFiler->wrBool(m_hasGuid);
  pFiler->wrString(m_guid);
  pFiler->wrBool(m_dataInSection);
  pFiler->wrInt32(static_cast<KaInt32>(m_dwgVersion));
  pFiler->wrInt64(static_cast<KaInt64>(m_dwgBits.bitSize()));
  if (!m_dwgBits.empty())
    pFiler->wrBytes(m_dwgBits.getPtr(), static_cast<KaUInt32>(m_dwgBits.size()));
  pFiler->wrBool(m_dataInDataStore);
  pFiler->wrInt32(static_cast<KaInt32>(m_asm.size()));
  if (!m_asm.empty())
    pFiler->wrBytes(m_asm.data(), static_cast<KaUInt32>(m_asm.size()));
}

// The lines are turned into bytes before the first bit is filed, so a character too wide throws
// with nothing written by this method.
void KaDbModelerGeometryImpl::dwgOutTextForm(KaDbDwgFiler* pFiler, const Text& text) const
{
  const std::string bytes = bytesOfText(text);
  pFiler->wrBool(false); // not empty
  pFiler->wrBool(true);  // as files give it
  // Fixed at 1 instead of m_modelerVersion, matching the one value textFromDwgBits accepts for
  // blocks of text.
  pFiler->wrInt16(1);
  // With blocks of 4096, a text of 10000 bytes goes out as 4096, 4096 and 1808, each preceded by
  // its length. Blocks may end in the middle of a line, as the reader joins them before it looks
  // for line ends.
  for (std::size_t at = 0; at < bytes.size(); at += kBlockLength)
  {
    const std::size_t n = std::min(kBlockLength, bytes.size() - at);
    pFiler->wrInt32(static_cast<KaInt32>(n));
    pFiler->wrBytes(bytes.data() + at, static_cast<KaUInt32>(n));
  }
  // A length of 0 ends the blocks; the reader has no other sign of it.
  pFiler->wrInt32(0);
  dwgOutAfterData(pFiler);
}

// Writes field by field what readAfterData reads, so the two must change together. Throws from
// 2007 on when m_guid isn't a well-formed GUID, even with m_hasGuid false, as the GUID is filed
// regardless.
void KaDbModelerGeometryImpl::dwgOutAfterData(KaDbDwgFiler* pFiler) const
{
  // The wireframe part as files give it without isolines of their own: readers draw them from the data.
  pFiler->wrBool(true);
  pFiler->wrBool(true);
  pFiler->wrPoint3d(KaGePoint3d::kOrigin);
  pFiler->wrInt32(4); // isolines
  // No wires: with this bit false no count may follow. The 0 on the next line is the count of
  // silhouettes.
  pFiler->wrBool(false);
  pFiler->wrInt32(0);
  pFiler->wrBool(true);
  if (pFiler->dwgVersion() >= KaDb::kDHL_2007)
  {
    pFiler->wrInt32(0);
    pFiler->wrBool(m_hasGuid);
    writeGuid(pFiler, m_guid);
    pFiler->wrInt32(0);
  }
}

// Parses into locals and sets the lines, format and GUID only once the whole form has proved
// right, so a failure leaves them untouched. A read past the end or a malformed value that throws
// KaError counts as another form and gives false.
bool KaDbModelerGeometryImpl::textFromDwgBits()
{
  m_dataInDataStore = false;
  if (m_dwgBits.bitSize() == 0)
    return false;
  // A copy: the kept bits are not touched.
  KaBitBinaryData copy = m_dwgBits;
  KaStaticRxObject<KaDwgStream> s;
  std::string bytes;
  KaInt16 version = 0;
  bool hasGuid = false;
  KaString guid;
  try
  {
    s.openR(&copy);
    // From 2013 the data itself lives in the file's data store section: the entity holds what follows it.
    if (m_dwgVersion >= KaDb::kDHL_2013)
    {
      // Fewer than 8 bits may remain, the padding of a last byte. More would mean that the entity
      // holds something this reading didn't account for. The result is false even on success,
      // since there are no lines here.
      if (readAfterData(s, m_dwgVersion, hasGuid, guid) && m_dwgBits.bitSize() - s.tell() < 8)
      {
        m_hasGuid = hasGuid;
        m_guid = guid;
        m_dataInDataStore = true;
      }
      return false;
    }
    if (s.rdBool()) // no data
      return false;
    s.rdBool();
    version = s.rdInt16();
    if (version != 1)
      return false;
    for (;;)
    {
      const KaInt32 n = s.rdInt32();
      if (n == 0)
        break;
      // Checked before the buffer grows, so a wrong length can't ask for more than the data holds:
      // a block of 4096 needs 32768 bits still unread. The product is taken in 64 bits and cannot
      // overflow.
      if (n < 0 || static_cast<KaUInt64>(n) * 8 > m_dwgBits.bitSize() - s.tell())
        return false;
      const std::size_t at = bytes.size();
      bytes.resize(at + static_cast<std::size_t>(n));
      s.rdBytes(bytes.data() + at, static_cast<KaUInt32>(n));
    }
    // 2007 and 2010: the GUID after the data; older files are taken as read past the blocks.
    if (m_dwgVersion >= KaDb::kDHL_2007 && !(readAfterData(s, m_dwgVersion, hasGuid, guid) && m_dwgBits.bitSize() - s.tell() < 8))
      return false;
  }
  catch (const KaError&)
  {
    return false;
  }
  if (m_dwgVersion >= KaDb::kDHL_2007)
  {
    m_hasGuid = hasGuid;
    m_guid = guid;
  }
  // DXF gives '^' and control characters in its caret form.
  Text text = textOfBytes(bytes);
  m_text = std::move(text);
  m_modelerVersion = version;
  return true;
}
